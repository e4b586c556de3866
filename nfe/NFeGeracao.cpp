// Where the loading meets the XML writer.
//
// The writer (TNFeW) plugs in here and nowhere else: RegeneracaoDisponivel
// answers true once GerarXMLDaNota below runs it. GerarXMLDaNota, in order:
//   1. creates a TNFeW on nota.NFe;
//   2. nota.NFe.infNFe.Versao := TextoParaNumeroPadrao(VersaoDoLeiaute(
//      Geral.ModeloDF, Geral.VersaoDF), -1);
//   3. writer options: GerarTXTSimultaneamente := comTXT; the generator's
//      FormatoAlerta := Geral.FormatoAlerta() (read rule included) and
//      RetirarAcentos := Geral.RetirarAcentos;
//   4. runs MontarXml;
//   5. returns the generator's XML, its alert list as text (one alert per
//      line) and, when comTXT, its TXT form.
// Until then regeneration is refused before anything is read.
#include "nfe/Erro.h"
#include "nfe/NFeNotasFiscais.h"

namespace nfe {

bool TNotasFiscais::RegeneracaoDisponivel() { return false; }

ResultadoGeracao TNotasFiscais::GerarXMLDaNota(NotaFiscal&, bool) { throw Erro(std::string(kSemGravador)); }

}  // namespace nfe
