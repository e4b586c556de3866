// Who is working: the command line's name, else the system login.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "programa/Usuario.h"

namespace {

std::string LoginDaConta() {
  const passwd* p = ::getpwuid(::getuid());
  return p ? p->pw_name : "";
}

TEST(Usuario, SemNomeNaLinhaDeComandoUsaOLoginDoSistema) {
  ASSERT_FALSE(LoginDaConta().empty());
  struct Caso {
    const char* informado;
    std::string nome;
  };
  const Caso casos[] = {
      {"MARIA", "MARIA"}, {"  Maria Souza ", "Maria Souza"}, {"", LoginDaConta()}, {"   ", LoginDaConta()}};
  for (const auto& c : casos) EXPECT_EQ(programa::NomeOperador(c.informado), c.nome) << '"' << c.informado << '"';
  // The account's name, not what the environment claims.
  ::setenv("USER", "outro", 1);
  EXPECT_EQ(programa::LoginDoSistema(), LoginDaConta());
  ::unsetenv("USER");
}

// A user id the system does not know (a container's): the environment
// names the operator.
TEST(Usuario, ContaSemCadastroUsaUSEREDepoisLOGNAME) {
  if (::geteuid() != 0) GTEST_SKIP() << "trocar de usuário pede root";
  const auto noFilho = [](const char* user, const char* logname) {
    int canal[2];
    if (::pipe(canal) != 0) return std::string("pipe");
    const pid_t filho = ::fork();
    if (filho == 0) {
      ::close(canal[0]);
      if (::setuid(4242424) != 0) _exit(2);  // no such account
      user ? ::setenv("USER", user, 1) : ::unsetenv("USER");
      logname ? ::setenv("LOGNAME", logname, 1) : ::unsetenv("LOGNAME");
      const std::string nome = programa::NomeOperador("") + "|";
      if (::write(canal[1], nome.data(), nome.size()) < 0) _exit(3);
      _exit(0);
    }
    ::close(canal[1]);
    std::string lido;
    char b[256];
    for (ssize_t n; (n = ::read(canal[0], b, sizeof b)) > 0;) lido.append(b, static_cast<std::size_t>(n));
    ::close(canal[0]);
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    return lido;
  };
  EXPECT_EQ(noFilho("joana", "jo"), "joana|");
  EXPECT_EQ(noFilho(nullptr, "jo"), "jo|");
  EXPECT_EQ(noFilho(" ", nullptr), "|");
}

TEST(Usuario, TituloDizQuemTrabalha) {
  EXPECT_EQ(programa::TituloComOperador("Importação de NFe", "MARIA"), "Importação de NFe — MARIA");
  EXPECT_EQ(programa::TituloComOperador("Importação de NFe", ""), "Importação de NFe");
}

}  // namespace
