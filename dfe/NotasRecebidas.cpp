/*
 * Handles the invoices issued to the shop: lists those in the database, queries the tax service,
 * registers the Ciência event and writes a complete invoice to disk for import. The methods share
 * one session, opened by the first call that needs the certificate and kept for later ones. With a
 * configured CNPJ, whatever the database can decide is decided before the certificate is opened,
 * so a refused request costs no password. Without one, the certificate has to supply the CNPJ
 * first.
 */
#include "dfe/NotasRecebidas.h"

#include <algorithm>

#include <openssl/crypto.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "dfe/ClienteDFe.h"
#include "dfe/Transporte.h"
#include "nfe/Erro.h"

namespace dfe {

// What an open certificate makes possible. Members are destroyed in reverse order, so the client
// goes before the transport it was built on, and the certificate goes last.
struct NotasRecebidas::Sessao {
  Certificado certificado;
  std::string cnpj;
  std::unique_ptr<Transporte> transporte;
  std::unique_ptr<ClienteDFe> cliente;
};

NotasRecebidas::NotasRecebidas(app::Conexao& conexao, Configuracao configuracao, std::string pasta,
                               PedirSenha pedirSenha, LerAmbiente ambiente, Relogio relogio)
    : conexao_(conexao),
      configuracao_(std::move(configuracao)),
      pasta_(std::move(pasta)),
      pedirSenha_(std::move(pedirSenha)),
      ambiente_(std::move(ambiente)),
      relogio_(std::move(relogio)) {}

// Defined here because destroying the held session needs the complete Sessao.
NotasRecebidas::~NotasRecebidas() = default;

// Returns false only when no password was given; every other failure raises. `sessao_` is assigned
// last, so a failed attempt leaves no half-built session and the next call starts over.
bool NotasRecebidas::AbrirCertificado() {
  if (sessao_) return true;
  if (configuracao_.certificado.empty())
    throw nfe::Erro("Nenhum certificado digital configurado: informe o arquivo .pfx da loja em --dfe-certificado "
                    "ou na variável KORVANE_DFE_CERTIFICADO.");
  // One buffer holds the password, whichever way it came, and is wiped when
  // the file is open, whatever happens (moving a short string copies it, so
  // the typed one is used where it lies).
  std::optional<std::string> digitada;
  // The environment comes first, and a variable that is set but empty still counts as an answer:
  // nobody is asked then.
  if (const char* s = ambiente_ ? ambiente_(kVariavelSenha) : nullptr) {
    digitada.emplace(s);
  } else {
    digitada = pedirSenha_ ? pedirSenha_() : std::nullopt;
    if (!digitada) return false;
  }
  std::string& senha = *digitada;
  // Declared after `digitada`, so it is destroyed first and wipes the characters while the string
  // still owns them, also when an exception leaves the function.
  struct Apagar {
    std::string& s;
    ~Apagar() { OPENSSL_cleanse(s.data(), s.size()); }
  } apagar{senha};
  Certificado certificado = Certificado::Abrir(configuracao_.certificado, senha);
  // A configured CNPJ takes precedence over the one in the certificate.
  std::string cnpj = configuracao_.cnpj.empty() ? certificado.Cnpj() : configuracao_.cnpj;
  if (cnpj.empty()) throw nfe::Erro("O certificado não traz o CNPJ da loja; informe-o com --dfe-cnpj.");
  auto sessao = std::unique_ptr<Sessao>(new Sessao{std::move(certificado), std::move(cnpj), nullptr, nullptr});
  // Built from the certificate in its final place on the heap; moving the unique_ptr into
  // `sessao_` later does not move it.
  sessao->transporte = CriarTransporteTls(sessao->certificado, configuracao_.ca, configuracao_.tempoLimiteSegundos);
  sessao->cliente = std::make_unique<ClienteDFe>(configuracao_, sessao->cnpj, sessao->certificado, *sessao->transporte);
  sessao_ = std::move(sessao);
  return true;
}

// May ask for the password when no CNPJ is configured; "" means that none was given.
std::string NotasRecebidas::Cnpj() {
  if (!configuracao_.cnpj.empty()) return configuracao_.cnpj;
  if (!AbrirCertificado()) return {};
  return sessao_->cnpj;
}

// The counterpart of Cnpj that never opens the certificate: "" until a session exists or a CNPJ is
// configured.
std::string NotasRecebidas::CnpjConhecido() const {
  if (!configuracao_.cnpj.empty()) return configuracao_.cnpj;
  return sessao_ ? sessao_->cnpj : std::string();
}

// Listing never prompts; while the CNPJ is unknown the list is empty and the database is not
// touched.
std::vector<Documento> NotasRecebidas::Documentos(std::optional<Situacao> filtro) {
  const std::string cnpj = CnpjConhecido();
  if (cnpj.empty()) return {};
  Repositorio repo(conexao_);
  repo.GarantirTabelas();
  return repo.Documentos(cnpj, filtro);
}

NotasRecebidas::Resposta NotasRecebidas::ConsultarAgora() {
  const std::string cnpj = Cnpj();
  if (cnpj.empty()) return {false, "Consulta não feita: a senha do certificado não foi informada."};
  // The waiting time is known locally: neither a request nor the password.
  Repositorio repo(conexao_);
  repo.GarantirTabelas();
  // With a release time of 15:00, a call at 14:59 is refused and one at 15:00 goes ahead.
  if (const auto controle = repo.LerControle(cnpj); controle && controle->proximaConsulta > relogio_())
    return {false, "Consulta não feita: a SEFAZ só permite nova consulta a partir de " +
                       HoraLocal(controle->proximaConsulta) + "."};
  // Cnpj may have answered from the configuration, so there may be no session yet, and the next
  // line dereferences it.
  if (!AbrirCertificado()) return {false, "Consulta não feita: a senha do certificado não foi informada."};
  const ResultadoCiclo r = ExecutarCiclo(conexao_, *sessao_->cliente, configuracao_.cienciaAutomatica, relogio_);
  return {r.estado == EstadoCiclo::Consultado && r.erro.empty(), r.Resumo()};
}

// Only keys stored as Resumo are sent; unknown keys and other situations are counted in `outras`.
// Of five selected with three summaries, three go out and the message mentions two.
NotasRecebidas::Resposta NotasRecebidas::ManifestarCiencia(const std::vector<std::string>& chaves) {
  const std::string cnpj = Cnpj();
  if (cnpj.empty()) return {false, "Ciência não registrada: a senha do certificado não foi informada."};
  Repositorio repo(conexao_);
  repo.GarantirTabelas();
  std::vector<std::string> resumos;
  int outras = 0;
  for (const auto& chave : chaves) {
    const auto doc = repo.Buscar(cnpj, chave);
    if (doc && doc->situacao == Situacao::Resumo) resumos.push_back(chave);
    else ++outras;
  }
  if (resumos.empty())
    return {false, "Nenhum resumo selecionado: a ciência só é manifestada para notas na situação \"Resumo\"."};
  if (!AbrirCertificado()) return {false, "Ciência não registrada: a senha do certificado não foi informada."};
  std::vector<std::string> erros;
  const int registradas = ManifestarEMarcar(conexao_, *sessao_->cliente, resumos, TipoManifestacao::Ciencia, erros);
  std::string m = "Ciência da Operação registrada para " + std::to_string(registradas) + " nota(s)";
  m += registradas ? "; a nota completa chega numa próxima consulta." : ".";
  if (outras) m += " " + std::to_string(outras) + " nota(s) selecionada(s) não eram resumos e ficaram como estavam.";
  if (!erros.empty()) {
    m += " A SEFAZ não registrou " + std::to_string(erros.size()) + " nota(s):";
    for (const auto& e : erros) m += "\n" + e;
  }
  // One error is enough for false, even when other invoices were registered; the text gives both
  // sides.
  return {erros.empty(), m};
}

NotasRecebidas::Entrega NotasRecebidas::Importar(const std::string& chave) {
  const std::string cnpj = Cnpj();
  if (cnpj.empty()) throw nfe::Erro("Nota não importada: a senha do certificado não foi informada.");
  // The key names the file: only one that passes every check of a key
  // (44 letters and digits) does, never a path.
  if (const std::string p = ProblemaNaChave(chave); !p.empty())
    throw nfe::Erro("Nota não importada: " + p + ".");
  Repositorio repo(conexao_);
  repo.GarantirTabelas();
  const auto doc = repo.Buscar(cnpj, chave);
  if (!doc) throw nfe::Erro("A nota " + chave + " não está entre as notas recebidas.");
  // Only Completa and Lancada get past this switch, so an invoice already marked as Lancada can be
  // written again.
  switch (doc->situacao) {
    case Situacao::Resumo:
      throw nfe::Erro("Só o resumo da nota " + doc->numero +
                      " chegou: manifeste a ciência e consulte de novo para receber a nota completa.");
    case Situacao::Manifestada:
      throw nfe::Erro("A nota " + doc->numero +
                      " ainda não chegou completa: a ciência já foi registrada; consulte de novo mais tarde.");
    case Situacao::Cancelada:
      throw nfe::Erro("A nota " + doc->numero + " foi cancelada pelo emitente e não pode ser importada.");
    case Situacao::Completa:
    case Situacao::Lancada:
      break;
  }
  const QString pasta = QString::fromStdString(pasta_.empty() ? std::string(".") : pasta_);
  if (!QDir().mkpath(pasta))
    throw nfe::Erro("Não foi possível criar a pasta " + pasta.toStdString() + " para a nota; verifique as permissões.");
  const QString caminho = QDir(pasta).filePath(QString::fromStdString(chave) + "-nfe.xml");
  // Compares the directory the file would really land in with the intended one, in absolute form,
  // before anything is written.
  if (QFileInfo(caminho).absoluteDir() != QDir(QDir(pasta).absolutePath()))
    throw nfe::Erro("Nota não importada: o nome do arquivo sairia da pasta " + pasta.toStdString() + ".");
  // Written aside and renamed: the import never reads half a file. Only the
  // shop's user reads it (an invoice is the shop's business).
  QSaveFile arquivo(caminho);
  // The order matters: permissions are narrowed before the content is written, and commit comes
  // last. If any step fails, the target file keeps its former state.
  if (!arquivo.open(QIODevice::WriteOnly) ||
      !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      arquivo.write(doc->xml.data(), static_cast<qint64>(doc->xml.size())) != static_cast<qint64>(doc->xml.size()) ||
      !arquivo.commit())
    throw nfe::Erro("Não foi possível gravar a nota em " + caminho.toStdString() + "; verifique o espaço e as permissões (" +
                    arquivo.errorString().toStdString() + ").");
  return {chave, QDir::toNativeSeparators(caminho).toStdString()};
}

// May ask for the password; null when none is given. The session keeps ownership of the client.
ClienteDFe* NotasRecebidas::Cliente() { return AbrirCertificado() ? sessao_->cliente.get() : nullptr; }

// Does nothing while the CNPJ is unknown, rather than asking for a password just to set a mark.
void NotasRecebidas::MarcarLancada(const std::string& chave) {
  const std::string cnpj = CnpjConhecido();
  if (cnpj.empty()) return;
  Repositorio repo(conexao_);
  repo.MarcarLancada(cnpj, chave);
}

}  // namespace dfe
