#pragma once
// The NF-e XML writer: turns one TNFe into the text of an NF-e XML file in the
// national layout (versions 2.00, 3.10 and 4.00 with the tax reform groups,
// models 55 and 65).
//
// MontarXml never raises: every problem of the document becomes an alert in
// Gerador.ListaDeAlertas and the XML is always complete. It also completes the
// document it is bound to: infNFe.ID (prefix, normalisation or replacement by
// the key built from the fields), Ide.cDV and Ide.cNF from that key,
// Dest.indIEDest before 3.10, signature.URI when the signature is written, an
// empty IPI cEnq ("999") and the ICMS CST of items re-classified as
// cstPart10/cstPart90/cstRep41 (and in 4.00 cstPart20/cstRep60).

#include <string>
#include <string_view>

#include "nfe/Gerador.h"
#include "nfe/NFe.h"

namespace nfe {

inline constexpr std::string_view kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr std::string_view kNomeHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

class TNFeW {
 public:
  // Options of the writer (a class of its own, not the generator's options).
  struct TGeradorOpcoes {
    bool AjustarTagNro = true;                 // house numbers 7 -> 007
    bool GerarTagIPIparaNaoTributado = true;   // IPINT for CST 01-05, 51-55
    bool GerarTXTSimultaneamente = false;      // the TXT companion is not built in this program
    TTagAssinatura GerarTagAssinatura = TTagAssinatura::taSomenteSeAssinada;
  };

  // Binds the writer to `nfe`, which must outlive it.
  explicit TNFeW(TNFe& nfe);

  TGerador Gerador;
  TNFe& NFe;
  TGeradorOpcoes Opcoes;
  bool QuatroDecimais = false;  // layout 3.10 or later: rates with 4 places
  std::string VersaoLayout;     // "3.10"

  // Writes the document into Gerador.ArquivoFormatoXML (cleared first; the
  // alerts and tag path of earlier calls are kept). True when no alert was
  // ever raised.
  bool MontarXml();

 private:
  struct Municipio {
    int cMun;
    std::string xMun, UF;
  };
  // Escapes &, < and " of a value that goes into an attribute.
  static std::string Atributo(std::string_view t);
  static Municipio AjustarMunicipio(int cMun, const std::string& xMun, const std::string& UF, int cPais);

  bool ApartirDe(double versao) const;
  void Campo(TTipoValor tipo, std::string_view id, std::string_view tag, int minimo, int maximo, int ocorrencia,
             const ValorCampo& valor, std::string_view descricao = {});
  void Taxa(std::string_view id, std::string_view tag, int ocorrencia, const ValorCampo& valor,
            std::string_view descricao);
  // A code of fixed width held as a number (municipality, year): layout 4.00
  // writes it zero-filled to `largura` digits, as its pattern requires.
  void CodigoFixo(std::string_view id, std::string_view tag, int minimo, int largura, int ocorrencia, int valor,
                  std::string_view descricao);
  void Ocorrencias(int quantidade, int maximo, std::string_view id, std::string_view tag,
                   std::string_view descricao);
  // A referenced access key, required, 44 characters: written as ChaveLimpa
  // gives it; "Conteúdo inválido" when it fails ChaveValida, followed by the
  // reason when a character is at fault (CaractereInvalidoNaChave).
  void CampoChave(std::string_view id, std::string_view tag, std::string_view chave, std::string_view descricao);

  void CompletarChave();
  void GerarIde();
  void GerarNFref();
  void GerarEmit();
  void GerarAvulsa();
  void GerarDest();
  void GerarEnderDest();
  void GerarRetirada();
  void GerarObsItem(const TobsItem& o);
  // infSolicNFF, agropecuario and infPAA (layout 4.00, after infRespTec).
  void GerarFinalDoInfNFe40();
  void GerarEntrega();
  // The layout 4.00 tail of "retirada" and "entrega" (ids F10.. / G10..).
  void GerarLocal40(std::string_view letra, const std::string& CEP, int cPais, const std::string& xPais,
                    const std::string& fone, const std::string& email, const std::string& IE);
  void GerarAutXML();
  void GerarAssinatura();
  void GerarProtocolo();

  // Items (NFeWItens.cpp, NFeWImpostos.cpp).
  void GerarDet();
  void GerarProd(TDetCollectionItem& det);
  void GerarDI(const TProd& prod);
  void GerarDetExport(const TProd& prod);
  void GerarVeicProd(const TveicProd& veic);
  void GerarMed(const TProd& prod);
  void GerarArma(const TProd& prod);
  void GerarComb(const TComb& comb);
  void GerarImposto(TDetCollectionItem& det);
  void GerarICMS(TICMS& icms);
  void GerarICMSCST(TICMS& icms);
  void GerarICMSCSOSN(const TICMS& icms);
  void GerarSTRetido(const TICMS& icms);
  void GerarIPI(TIPI& ipi);
  void GerarII(const TII& ii, const std::string& cfop);
  void GerarPIS(const TPIS& pis);
  void GerarPISST(const TPISST& pisst);
  void GerarCOFINS(const TCOFINS& cofins);
  void GerarCOFINSST(const TCOFINSST& cofinsst);
  void GerarISSQN(const TISSQN& issqn);
  void GerarImpostoDevol(const TDetCollectionItem& det);

  // Totals and what follows them (NFeWTotais.cpp).
  void GerarTotal();
  void GerarTransp();
  void GerarCobr();
  void GerarPag();
  void GerarInfAdic();
  void GerarExporta();
  void GerarCompra();
  void GerarCana();
  // Layout 4.00 only (NFeW40.cpp).
  void GerarRastro(const TProd& prod);
  void GerarIS(const TIS& is);
  void GerarIBSCBS(const TIBSCBS& ibscbs);
  void GerarTotaisReforma();
  void GerarPag40();
  void GerarInfIntermed();
  void GerarInfRespTec();
  // A rate of the tax reform groups (up to three integer digits, four decimals).
  void TaxaReforma(std::string_view id, std::string_view tag, int ocorrencia, Moeda valor,
                   std::string_view descricao);
};

// Number checks of the item groups. `anoAtual` is the current year (its last
// two digits are compared with the years inside the numbers).
int Modulo11Pesos(std::string_view digitos, int primeiroPeso, int ultimoPeso);
bool DINumeroValido(std::string_view numero, int anoAtual);
bool DrawbackValido(std::string_view numero, int anoAtual);
bool RegistroExportacaoValido(std::string_view numero, int anoAtual);
bool RECOPIValido(std::string_view numero);

}  // namespace nfe
