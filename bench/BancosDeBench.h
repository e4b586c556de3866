#pragma once
// The databases a store benchmark runs on: an SQLite file in the given
// folder and, unless KORVANE_BENCH_SO_SQLITE=1, a PostgreSQL database of its
// own on the server KORVANE_BENCH_PG names ("host=... dbname=...") or, without
// it, on a throwaway server started with tests/app/pg_servidor.sh. The
// PostgreSQL database is dropped and the throwaway server stopped when this
// object goes: close every connection to them first.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Conexao.h"

namespace bench {

class BancosDeBench {
 public:
  struct Banco {
    std::string nome;   // "SQLite", "PostgreSQL"
    std::string local;  // what app::Conexao opens
  };

  // `prefixo` names the PostgreSQL database and the server's state file.
  BancosDeBench(const std::filesystem::path& pasta, const std::string& prefixo) {
    bancos_.push_back({"SQLite", (pasta / "loja.db").string()});
    const char* so = std::getenv("KORVANE_BENCH_SO_SQLITE");
    if (so && *so == '1') return;
    const char* externo = std::getenv("KORVANE_BENCH_PG");
    servidor_ = externo && *externo ? externo : ServidorTemporario(prefixo);
    if (servidor_.empty()) {
      std::fprintf(stderr, "PostgreSQL indisponível: só SQLite.\n");
      return;
    }
    bancoPg_ = prefixo + "_" + std::to_string(::getpid());
    app::Conexao admin(servidor_, "BENCH_ADMIN");
    admin.Executar("CREATE DATABASE " + bancoPg_);
    const auto p = servidor_.find("dbname=");
    bancos_.push_back(
        {"PostgreSQL", (p == std::string::npos ? servidor_ + " " : servidor_.substr(0, p)) + "dbname=" + bancoPg_});
  }

  ~BancosDeBench() {
    if (!bancoPg_.empty()) {
      try {
        app::Conexao admin(servidor_, "BENCH_ADMIN2");
        admin.Executar("DROP DATABASE IF EXISTS " + bancoPg_ + " WITH (FORCE)");
      } catch (...) {
      }
    }
    if (!estado_.empty()) std::system(("'" + std::string(KORVANE_PG_SCRIPT) + "' parar '" + estado_ + "'").c_str());
  }

  BancosDeBench(const BancosDeBench&) = delete;
  BancosDeBench& operator=(const BancosDeBench&) = delete;

  const std::vector<Banco>& Bancos() const { return bancos_; }

 private:
  std::string ServidorTemporario(const std::string& prefixo) {
    estado_ = (std::filesystem::temp_directory_path() / (prefixo + "_pg_" + std::to_string(::getpid()))).string();
    if (std::system(("'" + std::string(KORVANE_PG_SCRIPT) + "' iniciar '" + estado_ + "'").c_str()) != 0) return {};
    std::ifstream f(estado_);
    std::string linha;
    std::getline(f, linha);
    return linha;
  }

  std::vector<Banco> bancos_;
  std::string estado_;  // the throwaway server's state file, if one was started
  std::string servidor_;
  std::string bancoPg_;
};

}  // namespace bench
