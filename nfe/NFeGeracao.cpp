// Where the loading meets the XML writer: a document is regenerated in the
// layout version the configuration holds (that of the last document read).
#include "nfe/Funcoes.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/NFeW.h"

namespace nfe {

ResultadoGeracao TNotasFiscais::GerarXMLDaNota(NotaFiscal& nota, bool comTXT) {
  const TConfiguracoesGeral& geral = dono_.Configuracoes.Geral;
  TNFeW escritor(nota.NFe);
  // An empty layout text gives -1, which the version's read rule turns into 2.00.
  nota.NFe.infNFe.Versao(TextoParaNumeroPadrao(VersaoDoLeiaute(geral.ModeloDF, geral.VersaoDF), -1));
  escritor.Opcoes.GerarTXTSimultaneamente = comTXT;
  escritor.Gerador.Opcoes.FormatoAlerta = geral.FormatoAlerta();
  escritor.Gerador.Opcoes.RetirarAcentos = geral.RetirarAcentos;
  escritor.MontarXml();

  ResultadoGeracao r;
  r.xml = escritor.Gerador.ArquivoFormatoXML;
  r.alertas = escritor.Gerador.AlertasComoTexto();
  if (comTXT) r.txt = escritor.Gerador.ArquivoFormatoTXT;
  return r;
}

}  // namespace nfe
