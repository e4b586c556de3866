// The logic of the portal's message window: where it shows and what closes it.
#include <gtest/gtest.h>

#include "portal/DialogoMensagemErro.h"
#include "ui/Teclas.h"

using namespace portal;
namespace tecla = ::ui::tecla;

TEST(DialogoMensagemErro, CentralizaSobreAArea) {
  const auto r = Centralizar({10, 20, 101, 51}, 40, 20);
  EXPECT_EQ(r.esquerda, 10 + 30);  // (101 - 40) / 2 = 30.5 truncated
  EXPECT_EQ(r.topo, 20 + 15);
  const auto maior = Centralizar({0, 0, 100, 100}, 141, 103);
  EXPECT_EQ(maior.esquerda, -20);  // -20.5 toward zero
  EXPECT_EQ(maior.topo, -1);
}

TEST(DialogoMensagemErro, FechaComEnterEscOuClique) {
  for (int codigo : {tecla::Enter, tecla::Esc}) {
    int fechamentos = 0;
    DialogoMensagemErro m([&] { ++fechamentos; });
    EXPECT_FALSE(m.Tecla('a'));
    EXPECT_TRUE(m.Tecla(codigo));
    m.CliqueFechar();
    EXPECT_TRUE(m.Fechado());
    EXPECT_EQ(fechamentos, 1);
  }
}
