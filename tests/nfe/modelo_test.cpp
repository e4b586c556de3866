// The NF-e document model: defaults, read-only properties, deep copies and
// the field visitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "nfe/NFe.h"

using namespace nfe;

TEST(Modelo, NovaNFeTemOsPadroesDoDocumento) {
  const TNFe n;
  EXPECT_EQ(n.infNFe.Versao(), 2.0);
  EXPECT_EQ(n.infNFe.VersaoStr(), "versao=\"2.00\"");
  EXPECT_EQ(n.Emit.CRT, TCRT::crtRegimeNormal);
  for (const auto& [xPais, cPais, nro] :
       {std::tuple(n.Emit.EnderEmit.xPais, n.Emit.EnderEmit.cPais, n.Emit.EnderEmit.nro),
        std::tuple(n.Dest.EnderDest.xPais, n.Dest.EnderDest.cPais, n.Dest.EnderDest.nro)}) {
    EXPECT_EQ(xPais, "BRASIL");
    EXPECT_EQ(cPais, 1058);
    EXPECT_EQ(nro, "SEM NUMERO");
  }
  EXPECT_EQ(n.Det.Count(), 0);
  EXPECT_TRUE(n.procNFe.nProt.empty());
  // Everything else starts empty, zero or at the first value.
  EXPECT_EQ(n.Ide.tpNF, TTipoNFe::tnEntrada);
  EXPECT_EQ(n.Ide.dEmi, DataHora());
  EXPECT_EQ(n.Ide.nNF, 0);
  EXPECT_EQ(n.Total.ICMSTot.vNF, Moeda());
  EXPECT_EQ(n.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSMicroempresaMunicipal);
  EXPECT_TRUE(n.Dest.EnderDest.xLgr.empty());

  // The address defaults belong to the document; a bare address is empty,
  // while a bare issuer still has its CRT default.
  EXPECT_TRUE(TenderEmit().xPais.empty());
  EXPECT_EQ(TenderDest().cPais, 0);
  EXPECT_EQ(TEmit().CRT, TCRT::crtRegimeNormal);

  TNFe m;
  TDetCollectionItem& item = m.Det.Add();
  EXPECT_EQ(item.Prod.IndTot, TIndicadorTotal::itSomaTotalNFe);
  item.Imposto.ICMS.vBC = 1.23456;  // currency keeps four decimals
  EXPECT_EQ(m.Det[0].Imposto.ICMS.vBC.Bruto(), 12346);
}

TEST(Modelo, VersaoLidaEEscritaSemDependerDoLocale) {
  // A comma locale must not leak into the attribute; where none is installed
  // the check still covers the formatting itself.
  const std::string anterior = std::setlocale(LC_ALL, nullptr);
  for (const char* nome : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8"})
    if (std::setlocale(LC_ALL, nome)) break;

  struct Caso {
    double guardada;
    double lida;
    const char* texto;
  };
  const Caso casos[] = {
      {0, 2.0, "versao=\"2.00\""},  {3.1, 3.1, "versao=\"3.10\""}, {3.0, 3.0, "versao=\"3.00\""},
      {-1, 2.0, "versao=\"2.00\""}, {2.0, 2.0, "versao=\"2.00\""},
  };
  for (const auto& c : casos) {
    TInfNFe inf;
    inf.Versao(c.guardada);
    EXPECT_EQ(inf.Versao(), c.lida) << c.guardada;
    EXPECT_EQ(inf.VersaoStr(), c.texto) << c.guardada;
  }
  std::setlocale(LC_ALL, anterior.c_str());
}

TEST(Modelo, CopiaDeInfNFeLevaAVersaoPelaRegraDeLeitura) {
  TInfNFe original;
  original.ID = "35150000000000000000550010000000011000000010";
  TInfNFe copia;
  copia.Versao(3.1);
  copia.Assign(original);

  double guardada = -99;
  copia.Visitar([&](std::string_view nome, auto& campo) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(campo)>, double>)
      if (nome == "Versao") guardada = campo;
  });
  EXPECT_EQ(guardada, 2.0);  // stored 0 arrives as 2.0
  EXPECT_EQ(copia.ID, original.ID);
  EXPECT_EQ(copia, original);  // compared as read
}

TEST(Modelo, DescricaoDoCombustivel) {
  const std::pair<const char*, const char*> casos[] = {
      {"04", "04 - GASOGENIO"},
      {"4", "04 - GASOGENIO"},
      {"1", "01 - ALCOOL"},
      {"18", "18 - GASOLINA/ELETRICO"},
      {"11", "11 - VIDE/CAMPO/OBSERVACAO"},
      {"19", "19"},
      {"XX", "XX"},
      {"", ""},
      {"0", "0"},
      {" 4", " 4"},
      {"4A", "4A"},
      {"-4", "-4"},
      {"99999999999999999999", "99999999999999999999"},
  };
  for (const auto& [codigo, texto] : casos) {
    TveicProd v;
    v.tpComb = codigo;
    EXPECT_EQ(v.CombDescricao(), texto) << '"' << codigo << '"';
  }
}

namespace {

// Visits every leaf field of a document with its path
// ("Det[0].Prod.DI[0].adi[0].nAdicao"), recursing into children and items.
template <class Folha>
struct Percurso {
  explicit Percurso(Folha f, bool criar = false) : folha(std::move(f)), criarItens(criar) {}
  Folha folha;
  bool criarItens;
  std::string prefixo;

  template <class T>
  void operator()(std::string_view nome, T& campo) {
    const std::string caminho = prefixo + std::string(nome);
    if constexpr (ClasseDoModelo<T>) {
      Descer(caminho + ".", campo);
    } else if constexpr (EhColecao<T>) {
      if constexpr (!std::is_const_v<T>)
        if (criarItens && campo.Count() == 0) campo.Add();
      int i = 0;
      for (auto& item : campo) Descer(caminho + "[" + std::to_string(i++) + "].", item);
    } else {
      folha(caminho, campo);
    }
  }
  template <class T>
  void Descer(const std::string& p, T& filho) {
    const std::string salvo = prefixo;
    prefixo = p;
    filho.Visitar(*this);
    prefixo = salvo;
  }
};

// A distinct non-default value for every kind of leaf.
struct Preencher {
  void operator()(const std::string& caminho, std::string& s) const { s = caminho; }
  void operator()(const std::string&, int& i) const { i = 7; }
  void operator()(const std::string&, double& d) const { d = 3.5; }
  void operator()(const std::string&, Moeda& m) const { m = Moeda::DeBruto(12345); }
  void operator()(const std::string&, DataHora& d) const { d = DataHora(42000.5); }
  template <class E>
  requires std::is_enum_v<E>
  void operator()(const std::string&, E& e) const { e = static_cast<E>(1); }
};

// Paths whose leaf still holds exactly what Preencher put there.
struct Conferir {
  std::vector<std::string>* erros;
  void operator()(const std::string& c, const std::string& s) const { Se(s == c, c); }
  void operator()(const std::string& c, const int& i) const { Se(i == 7, c); }
  void operator()(const std::string& c, const double& d) const { Se(d == 3.5, c); }
  void operator()(const std::string& c, const Moeda& m) const { Se(m.Bruto() == 12345, c); }
  void operator()(const std::string& c, const DataHora& d) const { Se(d.Valor() == 42000.5, c); }
  template <class E>
  requires std::is_enum_v<E>
  void operator()(const std::string& c, const E& e) const { Se(e == static_cast<E>(1), c); }
  void Se(bool certo, const std::string& c) const {
    if (!certo) erros->push_back(c);
  }
};

std::vector<std::string> Caminhos(const TNFe& n) {
  std::vector<std::string> r;
  Percurso p{[&r](const std::string& c, const auto&) { r.push_back(c); }};
  n.Visitar(p);
  return r;
}

// A document with one item in every collection and every leaf filled.
TNFe Cheia() {
  TNFe n;
  Percurso p{Preencher{}, true};
  n.Visitar(p);
  return n;
}

std::vector<std::string> Divergencias(const TNFe& n) {
  std::vector<std::string> erros;
  Percurso p{Conferir{&erros}};
  n.Visitar(p);
  return erros;
}

bool Contem(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(Modelo, VisitanteAlcancaCadaNivelEmOrdemDeDeclaracao) {
  const TNFe cheia = Cheia();
  const auto caminhos = Caminhos(cheia);
  ASSERT_GE(caminhos.size(), 5u);
  EXPECT_EQ(caminhos[0], "infNFe.ID");
  EXPECT_EQ(caminhos[1], "infNFe.Versao");
  EXPECT_EQ(caminhos[2], "Ide.cUF");
  EXPECT_EQ(caminhos.back(), "procNFe.PathRetConsSitNFe");
  for (const char* fundo :
       {"Ide.NFref[0].RefECF.nCOO", "Emit.EnderEmit.fone", "Det[0].Prod.DI[0].adi[0].nDraw",
        "Det[0].Prod.comb.ICMSCons.UFcons", "Det[0].Imposto.ICMS.vICMSDif",
        "Det[0].Imposto.ISSQN.indIncentivo", "Det[0].infAdProd", "Total.retTrib.vRetPrev",
        "Transp.Vol[0].Lacres[0].nLacre", "Cobr.Dup[0].vDup", "pag[0].cAut", "InfAdic.procRef[0].indProc",
        "cana.deduc[0].vDed", "signature.X509Certificate"})
    EXPECT_TRUE(Contem(caminhos, fundo)) << fundo;
  // No leaf escaped the filling visitor, and the const and mutable walks agree.
  EXPECT_EQ(Divergencias(cheia), std::vector<std::string>());
  TNFe mutavel = cheia;
  std::vector<std::string> mutaveis;
  Percurso p{[&mutaveis](const std::string& c, auto&) { mutaveis.push_back(c); }};
  mutavel.Visitar(p);
  EXPECT_EQ(mutaveis, caminhos);
}

namespace {

// Counts the members of an aggregate model class (its empty base Modelo<T>
// takes the first initializer), to prove that Campos lists every one.
struct Qualquer {
  template <class T>
  operator T() const;  // NOLINT: unevaluated only
};

template <class T, class... A>
constexpr int Inicializadores() {
  if constexpr (requires { T{A{}..., Qualquer{}}; })
    return Inicializadores<T, A..., Qualquer>();
  else
    return static_cast<int>(sizeof...(A));
}

struct Completude {
  std::vector<std::string>* incompletas;

  template <class T>
  void operator()(std::string_view nome, T& campo) {
    if constexpr (ClasseDoModelo<T>) {
      Conferir(std::string(nome), campo);
    } else if constexpr (EhColecao<T>) {
      for (auto& item : campo) Conferir(std::string(nome) + "[]", item);
    }
  }
  template <class T>
  void Conferir(const std::string& nome, T& filho) {
    int visitados = 0;
    filho.Visitar([&](std::string_view, auto&) { ++visitados; });
    if constexpr (std::is_aggregate_v<T>)
      if (Inicializadores<T>() - 1 != visitados) incompletas->push_back(nome);
    filho.Visitar(*this);
  }
};

}  // namespace

TEST(Modelo, CamposDeCadaClasseListamTodosOsMembros) {
  TNFe n = Cheia();
  std::vector<std::string> incompletas;
  Completude c{&incompletas};
  n.Visitar(c);
  EXPECT_EQ(incompletas, std::vector<std::string>());
}

TEST(Modelo, AssignCopiaTudoEACopiaFicaIndependente) {
  TNFe original = Cheia();
  original.Det.Add().Prod.cProd = "segundo";
  TNFe copia;
  copia.Det.Add();
  copia.Det.Add();
  copia.Det.Add();  // collections are cleared, not merged
  copia.Assign(original);
  EXPECT_EQ(copia, original);
  EXPECT_EQ(copia.Det.Count(), 2);
  EXPECT_EQ(copia.Det[1].Prod.cProd, "segundo");

  // Changing the original anywhere leaves the copy as it was.
  original.Det[0].Prod.DI[0].adi[0].nDraw = "outro";
  original.Det[0].Prod.DI[0].adi.Add();
  original.Transp.Vol[0].Lacres.Clear();
  original.Cobr.Dup.Add().vDup = 10;
  original.Ide.NFref[0].RefNF.nNF = 1;
  original.infNFe.Versao(3.1);
  EXPECT_NE(copia, original);
  // Fill the second item like the first so the whole copy can be checked.
  copia.Det.Items(1) = TDetCollectionItem();
  Percurso preencher{Preencher{}, true};
  preencher.prefixo = "Det[1].";
  copia.Det[1].Visitar(preencher);
  EXPECT_EQ(Divergencias(copia), std::vector<std::string>());

  TNFe terceira(copia);  // copy construction is the same deep copy
  EXPECT_EQ(terceira, copia);
}
