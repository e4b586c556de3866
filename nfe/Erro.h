#pragma once
// The project's exceptions: each carries the Portuguese text shown to the
// operator, created where the fault is found.

#include <stdexcept>
#include <string>

namespace nfe {

class Erro : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that should hold a number (or hexadecimal digits, a key) does not.
class ErroConversao : public Erro {
 public:
  using Erro::Erro;
};

}  // namespace nfe
