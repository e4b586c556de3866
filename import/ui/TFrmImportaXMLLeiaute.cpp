// The layout of the import window: its four group boxes, built from tables
// of fields; the events and the logic are in TFrmImportaXML.cpp.
#include "import/ui/TFrmImportaXML.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Conexao.h"
#include "app/Consulta.h"
#include "app/Dm.h"
#include "import/Formatos.h"
#include "import/JanelaImportacao.h"
#include "import/LeituraNotas.h"
#include "import/RegrasDialogos.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/DialogoArquivo.h"
#include "ui/CampoDados.h"
#include "ui/EditLookup.h"
#include "ui/GeometriaJanela.h"
#include "ui/GradeDados.h"
#include "ui/Numeros.h"
#include "ui/ListaLookup.h"
#include "ui/ModeloConjunto.h"
#include "ui/PreviaTeclas.h"
#include "nfe/FormatoNumero.h"
#include "nfe/Funcoes.h"

namespace importacao::ui {

using ::ui::CaixaAviso;
using ::ui::CaixaMensagem;
using ::ui::CampoDados;
using ::ui::CentralizarNaTela;
using ::ui::CodigoVirtual;
using ::ui::ColunaGrade;
using ::ui::DelegadoLookup;
using ::ui::EditLookup;
using ::ui::FonteJanela;
using ::ui::LegivelDesabilitado;
using ::ui::GradeDados;
using ::ui::ListaLookup;
using ::ui::ModeloConjunto;
using ::ui::PreviaTeclas;
using ::ui::Qs;
using ::ui::Us;

namespace {

// The text is decoded as UTF-8 because the captions are narrow literals with accents ("Razão
// Social"). The parent given here owns the label, so callers keep no pointer unless they need it
// for a buddy.
QLabel* Rotulo(const char* texto, QWidget* pai) { return new QLabel(QString::fromUtf8(texto), pai); }

// A read-only header edit over the current staging row.
CampoDados* Cabecalho(app::TDm& dm, const char* campo, const char* nome, QWidget* pai) {
  // Binds the edit to the staging source by field name. The object name is set apart from the
  // field and need not match it: "varUF" is shown by "dbedtvarcUF", so renaming one does not
  // rename the other.
  auto* c = new CampoDados(dm.dsAbreXML, campo, pai);
  c->setObjectName(QString::fromLatin1(nome));
  c->setReadOnly(true);
  return c;
}

// The header shows CNPJ, CPF and CEP as people write them; what is stored
// stays as the invoice gave it.
QString FormatoCNPJCPF(const QString& t) {
  // Length decides the format: 14 characters go to the CNPJ formatter.
  if (t.size() == 14) return Qs(FormatarCNPJ(Us(t)));
  // Eleven characters count as a CPF only when all are digits: "11122233344" becomes
  // "111.222.333-44", cut at 3, 6 and 9. An 11-character text with a letter or a sign in it falls
  // through unchanged.
  if (t.size() == 11 && t.toStdString().find_first_not_of("0123456789") == std::string::npos)
    return t.left(3) + QLatin1Char('.') + t.mid(3, 3) + QLatin1Char('.') + t.mid(6, 3) + QLatin1Char('-') + t.mid(9);
  // Every other length, an empty field included, is shown exactly as stored, so an odd value stays
  // visible rather than being forced into a pattern.
  return t;
}
// Empty texts and those longer than 8 characters pass unchanged, such as "00000-000" (9
// characters), which already has its hyphen. Texts of 1 to 8 characters go to the formatter.
QString FormatoCEP(const QString& t) { return t.isEmpty() || t.size() > 8 ? t : Qs(FormatarCEP(Us(t))); }

}  // namespace

// Fills row 0 of the window's layout; the invoice, supplier and items methods fill rows 1, 2 and
// 3. The controls are owned by their Qt parents, so the members set here are plain pointers that
// must not be deleted by hand.
void TFrmImportaXML::MontarTopo(QWidget* pai, QGridLayout* layout) {
  auto* grupo = new QGroupBox(QStringLiteral("Abrir Arquivo XML"), pai);
  grupo->setObjectName(QStringLiteral("GroupBox1"));
  edit2_ = new QLineEdit(grupo);
  edit2_->setObjectName(QStringLiteral("Edit2"));
  // Read-only, so a path cannot be typed here; the button beside it opens the choice of file.
  edit2_->setReadOnly(true);
  speedButton6_ = new QToolButton(grupo);
  speedButton6_->setObjectName(QStringLiteral("SpeedButton6"));
  speedButton6_->setAutoRaise(true);
  speedButton6_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  speedButton6_->setToolTip(QStringLiteral("Pesquisa os Registro de Acordo com os Parâmetros Informados"));
  connect(speedButton6_, &QToolButton::clicked, this, &TFrmImportaXML::Escolher);
  notaDoArquivo_ = new QLabel(grupo);
  notaDoArquivo_->setObjectName(QStringLiteral("rotuloNotaDoArquivo"));
  // A hidden widget takes no room in a Qt layout, so the second row of this group appears only
  // when the line about the file's invoices is shown.
  notaDoArquivo_->setVisible(false);
  auto* lg = new QGridLayout(grupo);
  lg->setContentsMargins(6, 2, 6, 4);
  lg->addWidget(edit2_, 0, 0);
  lg->addWidget(speedButton6_, 0, 1);
  lg->addWidget(notaDoArquivo_, 1, 0, 1, 2);

  recuperar_ = new QPushButton(QStringLiteral("Recuperar &XML"), pai);
  // The letter after "&" is the Alt shortcut. This window uses X, R, I, P, V, L and S on the
  // buttons and F, E and D on the entry labels; a new caption needs another letter, or Alt would
  // only move between the two controls.
  recuperar_->setObjectName(QStringLiteral("cxButton4"));
  recebidas_ = new QPushButton(QStringLiteral("Notas &Recebidas"), pai);
  recebidas_->setObjectName(QStringLiteral("btnNotasRecebidas"));
  importar_ = new QPushButton(QStringLiteral("&Importar"), pai);
  importar_->setObjectName(QStringLiteral("cxButton3"));
  // Starts disabled, as "Ver DANFE" does below: building the controls stages no invoice, so there
  // is nothing to book or print yet.
  importar_->setEnabled(false);
  pular_ = new QPushButton(QStringLiteral("&Pular"), pai);
  pular_->setObjectName(QStringLiteral("btnPular"));
  pular_->setToolTip(QStringLiteral("Deixa esta nota sem lançar e passa à próxima do arquivo"));
  pular_->setVisible(false);
  danfe_ = new QPushButton(QStringLiteral("&Ver DANFE (F7)"), pai);
  danfe_->setObjectName(QStringLiteral("btnVerDanfe"));
  danfe_->setToolTip(QStringLiteral("DANFE e folha de conferência da nota na janela (F7)"));
  danfe_->setEnabled(false);
  lancadas_ = new QPushButton(QStringLiteral("Notas &Lançadas"), pai);
  lancadas_->setObjectName(QStringLiteral("btnNotasLancadas"));
  sair_ = new QPushButton(QStringLiteral("&Sair"), pai);
  sair_->setObjectName(QStringLiteral("cxButton2"));
  processar_ = new QPushButton(QStringLiteral("Processar"), pai);
  processar_->setObjectName(QStringLiteral("cxButton1"));
  processar_->setToolTip(QStringLiteral("Iniciar o Processamento"));
  // Hidden and left out of the button row below, yet connected: a click() made from code still
  // runs the processing, because Qt asks that the button be enabled, not visible.
  processar_->setVisible(false);
  connect(recuperar_, &QPushButton::clicked, this, &TFrmImportaXML::Recuperar);
  connect(recebidas_, &QPushButton::clicked, this, &TFrmImportaXML::AbrirNotasRecebidas);
  connect(importar_, &QPushButton::clicked, this, &TFrmImportaXML::Importar);
  connect(danfe_, &QPushButton::clicked, this, &TFrmImportaXML::AbrirDanfe);
  connect(lancadas_, &QPushButton::clicked, this, [this] {
    // The function is tested at click time, so it may be set after the layout is built. Calling an
    // empty std::function would throw.
    if (!ocupado_ && notasLancadas_) notasLancadas_(this);
  });
  connect(pular_, &QPushButton::clicked, this, [this] {
    if (ocupado_) return;
    // The grid row is written before the logic runs, so that skipping does not leave an edit
    // pending in the grid. The double click and "Separar Quantidades" keep the same order.
    grade_->GravarLinha();
    // The true marks this as a processing run, as for "Processar", since skipping goes on to the
    // next invoice. The double click and the quantity split leave it at false.
    Executar([this] { logica_->Pular(); }, true);
  });
  connect(sair_, &QPushButton::clicked, this, [this] {
    // The question comes before anything is changed: a refusal leaves both the logic and the
    // window as they were. After a yes the logic is told first, and close() then goes through
    // closeEvent.
    if (!ConfirmarSaida()) return;
    logica_->Sair();
    close();
  });
  connect(processar_, &QPushButton::clicked, this, [this] { Executar([this] { logica_->Processar(); }, true); });

  auto* botoes = new QHBoxLayout;
  botoes->setSpacing(4);
  // The order in this list is the order on screen, from left to right, whatever the order of
  // creation above. The size is a minimum only, so longer captions still fit.
  for (auto* b : {recebidas_, recuperar_, importar_, pular_, danfe_, lancadas_, sair_}) {
    b->setAutoDefault(false);
    b->setMinimumSize(96, 30);
    botoes->addWidget(b);
  }
  auto* topo = new QHBoxLayout;
  // Only the file group has a stretch factor, so it takes the spare width and the path gets the
  // room, while the buttons keep their size.
  topo->addWidget(grupo, 1);
  topo->addLayout(botoes);
  layout->addLayout(topo, 0, 0);
}

void TFrmImportaXML::MontarNota(QWidget* pai, QGridLayout* layout) {
  auto* grupo = new QGroupBox(QStringLiteral("Dados da Nota Fiscal"), pai);
  grupo->setObjectName(QStringLiteral("GroupBox5"));
  // Disabling a group box disables all its children, so these fields take neither focus nor
  // typing. An input the operator must fill in cannot be placed inside it.
  grupo->setEnabled(false);
  LegivelDesabilitado(*grupo);
  auto* g = new QGridLayout(grupo);
  g->setContentsMargins(6, 2, 6, 4);
  g->setVerticalSpacing(1);
  // Captions sit in rows 0 and 2, with their fields right below in rows 1 and 3. The last pair
  // spans all four columns.
  g->addWidget(Rotulo("Nro Nota Fiscal", grupo), 0, 0);
  g->addWidget(Rotulo("Data Emissão", grupo), 0, 1);
  g->addWidget(Rotulo("Data Saida/Ent", grupo), 0, 2);
  g->addWidget(Rotulo("Valor Total NF", grupo), 0, 3);
  g->addWidget(Cabecalho(dm_, "varnNF", "DBEdit14", grupo), 1, 0);
  g->addWidget(Cabecalho(dm_, "vardEmi", "DBEdit15", grupo), 1, 1);
  g->addWidget(Cabecalho(dm_, "vardSaiEnt", "DBEdit16", grupo), 1, 2);
  auto* total = Cabecalho(dm_, "varTotal_vNF", "dbedtvarTotal_vNF", grupo);
  // The format follows the connection's locale, as the money column of the items grid does, so
  // both totals read alike.
  total->DefinirFormato(::ui::FormatoDinheiro(dm_.conexao().Localidade()));
  total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  g->addWidget(total, 1, 3);
  g->addWidget(Rotulo("Tipo de Nota Fiscal", grupo), 2, 0, 1, 4);
  g->addWidget(Cabecalho(dm_, "varnatOp", "DBEdit1", grupo), 3, 0, 1, 4);

  // The operator's inputs sit beside the (disabled) invoice group.
  auto* entradas = new QWidget(pai);
  auto* e = new QGridLayout(entradas);
  e->setContentsMargins(4, 8, 0, 0);
  e->setVerticalSpacing(1);
  cfop_ = new EditLookup(entradas);
  cfop_->setObjectName(QStringLiteral("wwDBLookupComboDlg3"));
  // Runs each time the list is asked for, so the choice of codes follows the invoice staged at
  // that moment. The text already typed is ignored. An empty result means that nothing was chosen
  // or that the query failed.
  cfop_->abrirLista = [this](const QString&) -> std::optional<QString> {
    // With an invoice staged, only the codes "Importar" accepts for its
    // supplier (the same rule as its refusal); else the whole table.
    app::Consulta validos(dm_.conexao());
    // Points at the whole table or at the query above. The query is declared outside the if
    // because the list still reads it through this pointer; declared inside, it would be gone
    // before the list opens.
    app::ConjuntoDados* codigos = &dm_.CFOP;
    // There are three answers here: no value keeps the whole table, true (supplier from another
    // state) asks for "2%", and false asks for "1%". A code such as 2102 is thus listed only in
    // the first two cases. The if tests whether there is an answer, and *fora tests which one.
    if (const auto fora = logica_->FornecedorForaDoEstado()) {
      validos.SetSQL("select * from acadcfop where codigo like :digito order by descricao");
      validos.ParamByName("digito").SetAsString(*fora ? "2%" : "1%");
      try {
        validos.Open();
        codigos = &validos;
      } catch (const std::exception& e) {
        // On a failed query the reason is shown and no list opens, rather than falling back to the
        // whole table with codes that "Importar" would refuse.
        CaixaMensagem(this, e.what());
        return std::nullopt;
      }
    }
    ListaLookup lista(QStringLiteral("Codigos Fiscais"), *codigos,
                      {{"CODIGO", QStringLiteral("Código"), 8}, {"DESCRICAO", QStringLiteral("Descrição"), 30}},
                      "CODIGO", this);
    // The call blocks until the list is closed, so the choice can be read on the next line.
    lista.exec();
    if (const auto c = lista.Escolhido()) return Qs(*c);
    return std::nullopt;
  };
  frete_ = new QLineEdit(entradas);
  frete_->setObjectName(QStringLiteral("edt_frete"));
  dataEntrada_ = new QLineEdit(entradas);
  dataEntrada_->setObjectName(QStringLiteral("MaskEdit1"));
  // The mask follows the short date the logic writes and reads (99/99/9999
  // for dd/mm/yyyy), so a shop on its machine's locale types what it sees.
  QString mascara;
  // Each letter of the format gives one digit place and the separators stay: "yyyy-mm-dd" becomes
  // "9999-99-99" and "dd.mm.yyyy" becomes "99.99.9999".
  for (const char c : dm_.conexao().Localidade().formatoDataCurta) {
    // Letters are caught first, so the letters in the set of mask characters below never match
    // there. What that set really escapes is digits and signs such as "#" or ";", which Qt would
    // otherwise read as part of the mask's syntax.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) mascara += QLatin1Char('9');
    else if (QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};").contains(QLatin1Char(c)))
      mascara += QStringLiteral("\\") + QLatin1Char(c);  // a mask character meant as itself
    else mascara += QLatin1Char(c);
  }
  // The part after ";" makes "_" the blank, so an empty field shows "__/__/____". With a mask set,
  // text() drops the blanks but keeps the separators: an untouched field reads "//", not an empty
  // string.
  dataEntrada_->setInputMask(mascara + QStringLiteral(";_"));
  auto* rotuloCFOP = Rotulo("Cód. &Fiscal", entradas);
  // The buddy is the line edit inside the lookup, so Alt+F puts the cursor straight into the code.
  rotuloCFOP->setBuddy(cfop_->edit());
  auto* rotuloFrete = Rotulo("Fr&ete/Despesas", entradas);
  rotuloFrete->setBuddy(frete_);
  auto* rotuloData = Rotulo("&Data Entrada", entradas);
  rotuloData->setBuddy(dataEntrada_);
  e->addWidget(rotuloCFOP, 0, 0);
  e->addWidget(cfop_, 1, 0);
  e->addWidget(rotuloFrete, 2, 0);
  e->addWidget(frete_, 3, 0);
  e->addWidget(rotuloData, 4, 0);
  e->addWidget(dataEntrada_, 5, 0);
  // Freight that is not a number is told at once, naming what was typed.
  connect(frete_, &QLineEdit::editingFinished, this, [this] {
    // editingFinished also comes when the field merely loses focus. Only text the operator typed
    // counts: setText clears the modified flag, so a value put in by the program is neither
    // checked nor taken as a change.
    if (!frete_->isModified() || ocupado_) return;
    // Cleared before the check because the error box takes the focus and can bring editingFinished
    // again; with the flag still set, the same text would be refused twice.
    frete_->setModified(false);
    editada_ = true;
    // A value here is the refusal message; no value means the text was accepted. Refused text
    // stays in the field, selected, so the next key replaces it. The invoice counts as edited
    // either way.
    if (const auto m = RecusaFrete(Us(frete_->text()), dm_.conexao().Localidade())) {
      ::ui::CaixaErro(this, *m);
      frete_->setFocus(Qt::OtherFocusReason);
      frete_->selectAll();
    }
  });
  entradas->setFixedWidth(150);

  auto* linha = new QHBoxLayout;
  linha->addWidget(grupo, 1);
  linha->addWidget(entradas);
  layout->addLayout(linha, 1, 0);
}

void TFrmImportaXML::MontarFornecedor(QWidget* pai, QGridLayout* layout) {
  auto* grupo = new QGroupBox(QStringLiteral("Dados da Nota Fiscal"), pai);
  grupo->setObjectName(QStringLiteral("GroupBox3"));
  grupo->setEnabled(false);
  LegivelDesabilitado(*grupo);
  auto* g = new QGridLayout(grupo);
  g->setContentsMargins(6, 2, 6, 4);
  g->setVerticalSpacing(1);
  struct Campo {
    const char* rotulo;
    const char* campo;
    const char* nome;
    int linha, coluna, largura;
  };
  // Each entry gives caption, field, object name, row, column and span. The field goes one row
  // below its caption, which is why the rows run 0, 2, 4: "CNPJ" at (0, 5) has its edit at (1, 5).
  // The spans of each row add up to the six columns, for example 3 + 2 + 1 in the first, so a
  // wider field must take the room from a neighbour.
  const Campo campos[] = {
      {"Razão Social", "varXnome", "dbedtvarXnome", 0, 0, 3}, {"Fantasia", "varxFantasia", "dbedtvarxFantasia", 0, 3, 2},
      {"CNPJ", "varCNPJCPF", "dbedtvarCNPJCPF", 0, 5, 1},     {"Endereço", "varxLgr", "dbedtvarxLgr", 2, 0, 2},
      {"Número", "varNro", "dbedtvarNro", 2, 2, 1},          {"Bairro", "varBairro", "dbedtvarBairro", 2, 3, 2},
      {"I.E.", "varIE", "dbedtvarIE", 2, 5, 1},              {"Cidade", "varxMun", "dbedtvarxMun", 4, 0, 2},
      {"UF", "varUF", "dbedtvarcUF", 4, 2, 1},               {"CEP", "varCEP", "dbedtvarCEP", 4, 3, 1},
      {"Fone", "varFone", "dbedtvarFone", 4, 4, 2},
  };
  for (const auto& c : campos) {
    g->addWidget(Rotulo(c.rotulo, grupo), c.linha, c.coluna, 1, c.largura);
    auto* campo = Cabecalho(dm_, c.campo, c.nome, grupo);
    // Wrapped in string_view to compare the text; == on two const char* would compare addresses.
    if (std::string_view(c.campo) == "varCNPJCPF") campo->DefinirFormato(FormatoCNPJCPF);
    if (std::string_view(c.campo) == "varCEP") campo->DefinirFormato(FormatoCEP);
    g->addWidget(campo, c.linha + 1, c.coluna, 1, c.largura);
  }
  // Wider columns where the longest values go (CNPJ, I.E., names).
  const int pesos[] = {2, 2, 1, 2, 1, 2};
  // The 6 must match both the list of weights and the columns used in the table. "Razão Social"
  // spans the first three, with weights 2 + 2 + 1 of 10.
  for (int i = 0; i < 6; ++i) g->setColumnStretch(i, pesos[i]);
  layout->addWidget(grupo, 2, 0);
}

void TFrmImportaXML::MontarItens(QWidget* pai, QGridLayout* layout) {
  auto* grupo = new QGroupBox(QStringLiteral("Nota Fiscal - Itens"), pai);
  grupo->setObjectName(QStringLiteral("GroupBox2"));
  const auto direita = Qt::AlignRight | Qt::AlignVCenter;
  // Money with two decimals (5.780,00), quantities and unit prices with the
  // decimals the invoice gives, at least two (13,03902; 30,30).
  const auto& loc = dm_.conexao().Localidade();
  // "Produto da loja" reads the destination's code again and shows the name
  // the shop gave it (empty for a code still free), so the operator sees
  // what the item goes to. A second column over ProdDestino: DefinirEditaveis
  // makes only the first one editable. Names are asked once per code and
  // asked again whenever the rows are re-read.
  auto nomes = std::make_shared<std::map<QString, QString>>();
  // The map is held through a shared_ptr copied into this function and into the reset handler
  // below, because both run long after this method has returned.
  const auto nomeDoProduto = [this, nomes](const QString& codigo) {
    if (const auto n = nomes->find(codigo); n != nomes->end()) return n->second;
    QString nome;
    try {
      const app::Valor v = dm_.Produtos.Lookup("CODIGO", {app::Valor(Us(codigo))}, "NOME");
      // A value that is not text leaves the name empty, and that empty name is remembered too, so
      // a free code costs one lookup rather than one per paint.
      if (const auto* t = std::get_if<std::string>(&v.dado())) nome = Qs(*t);
    } catch (const std::exception&) {
      return nome;  // not remembered: asked again on the next paint
    }
    return nomes->emplace(codigo, nome).first->second;
  };
  // Built before the grid, which takes a reference to it. Each column gives field, title and
  // width, then optionally the alignment and the function that turns the stored value into the
  // text shown.
  modelo_ = std::make_unique<ModeloConjunto>(dm_.dsAbreXML,
                                             std::vector<ColunaGrade>{
                                                 {"varCProd", QStringLiteral("Produto"), 15},
                                                 {"ProdDestino", QStringLiteral("Destino"), 15},
                                                 {"ProdDestino", QStringLiteral("Produto da loja"), 30,
                                                  Qt::AlignLeft | Qt::AlignVCenter, nomeDoProduto},
                                                 {"ProdutoNovo", QStringLiteral("Novo?"), 5},
                                                 {"varUCom", QStringLiteral("Unid"), 3},
                                                 {"FatorConversao", QStringLiteral("F.C."), 4},
                                                 {"varCFOP", QStringLiteral("CFOP"), 6},
                                                 {"varQCom", QStringLiteral("Quant."), 8, direita, ::ui::FormatoQuantidade(loc)},
                                                 {"varVunCom", QStringLiteral("Vl.Unit."), 8, direita, ::ui::FormatoQuantidade(loc)},
                                                 {"varVProd", QStringLiteral("Total R$"), 8, direita, ::ui::FormatoDinheiro(loc)},
                                                 {"varxProd", QStringLiteral("Descrição"), 37},
                                                 {"Mapeamento", QStringLiteral("Achado por"), 14},
                                             },
                                             "chave");
  // Only the shop's side of an item is the operator's: the invoice's
  // quantities, prices, totals and descriptions stay as the supplier sent them.
  modelo_->DefinirEditaveis({"ProdDestino", "ProdutoNovo", "FatorConversao", "varCFOP"});
  connect(modelo_.get(), &ModeloConjunto::campoEditado, this, [this](int, const QString& campo) {
    // Changes reported while an action is running are not taken as the operator's, so they do not
    // mark the invoice as edited.
    if (ocupado_) return;
    editada_ = true;
    // "Novo?" follows what was typed in "Destino".
    if (campo == QLatin1String("ProdDestino") || campo == QLatin1String("ProdutoNovo")) {
      try {
        // The logic is told which of the two fields changed. Edits to the conversion factor or the
        // CFOP only mark the invoice as edited.
        logica_->AjustarNovo(Us(campo));
      } catch (const std::exception& e) {
        CaixaMensagem(this, e.what());
      }
    }
  });
  modelo_->DefinirAoFalhar([this](const std::string& m) { CaixaAviso(this, m); });
  // Names are dropped only on a model reset: a product renamed in the table meanwhile keeps its
  // old name in the grid until then.
  connect(modelo_.get(), &QAbstractItemModel::modelReset, this, [nomes] { nomes->clear(); });
  grade_ = new GradeDados(*modelo_, grupo);
  grade_->setObjectName(QStringLiteral("wwDBGrid1"));
  grade_->DefinirEditor("ProdDestino",
                        new DelegadoLookup([this](const QString& digitado) { return ListaProdutos(digitado); }));
  connect(grade_, &GradeDados::duploClique, this, [this] {
    grade_->GravarLinha();
    Executar([this] { logica_->DuploClique(); });
  });

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* separar = menu_->addAction(QStringLiteral("Separar Quantidades"));
  connect(separar, &QAction::triggered, this, [this] {
    grade_->GravarLinha();
    Executar([this] { logica_->SepararQuantidades(); });
  });
  // With this policy Qt emits a signal instead of a menu event. For a scroll area the position is
  // relative to the viewport, so it is mapped from there; mapping from the grid itself would shift
  // the menu by the headers and the frame.
  grade_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grade_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(grade_->viewport()->mapToGlobal(p)); });

  progresso_ = new QGroupBox(QStringLiteral("Processando..."), grupo);
  progresso_->setObjectName(QStringLiteral("GroupBox7"));
  // The box lies over the grid, and without a filled background the rows would show through it.
  progresso_->setAutoFillBackground(true);
  gauge_ = new QProgressBar(progresso_);
  gauge_->setObjectName(QStringLiteral("Gauge1"));
  gauge_->setTextVisible(true);
  auto* lp = new QVBoxLayout(progresso_);
  lp->addWidget(gauge_);
  progresso_->setFixedSize(300, 56);
  progresso_->hide();

  auto* lg = new QGridLayout(grupo);
  lg->setContentsMargins(4, 2, 4, 4);
  lg->addWidget(grade_, 0, 0);
  // Same cell as the grid, centred, so showing the box does not move the rows. It stays on top
  // because it was created after the grid under the same parent.
  lg->addWidget(progresso_, 0, 0, Qt::AlignCenter);
  layout->addWidget(grupo, 3, 0);
}

}  // namespace importacao::ui
