#pragma once
// UTF-8 text helpers. Every text of the program is UTF-8, and every length,
// position and width counts characters (code points), never bytes:
// "Serviços" is 8 characters long.
//
// Malformed input never stops these functions and never makes them read past
// the view: a byte that does not start a well-formed sequence (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a value
// above U+10FFFF) counts as one character on its own.

#include <cstddef>
#include <string>
#include <string_view>

namespace nfe::utf8 {

// Stands for a malformed byte where a code point must be returned.
inline constexpr char32_t kSubstituto = 0xFFFD;

// One decoded character: its code point (kSubstituto for a malformed byte),
// the bytes it takes (1..4, never past the view; 0 only for an empty view)
// and whether it was well formed.
struct Caractere {
  char32_t codigo = 0;
  std::size_t bytes = 0;
  bool valido = false;
};

// Decodes the character that starts at texto[pos]; pos must be < size().
Caractere Ler(std::string_view texto, std::size_t pos = 0) noexcept;

// Takes the first character off the front of `resto` and returns it.
// `resto` must not be empty.
Caractere Proximo(std::string_view& resto) noexcept;

// Number of characters in the text.
std::size_t Contar(std::string_view texto) noexcept;

// Byte offset of character number `n` (0-based); texto.size() when the text
// has n characters or fewer.
std::size_t Deslocamento(std::string_view texto, std::size_t n) noexcept;

// The first n characters (the whole text when it is shorter). The view
// points into `texto`.
std::string_view Primeiros(std::string_view texto, std::size_t n) noexcept;

// The text cut to `maximo` characters with "…" after them when it is longer:
// how a value is echoed in an alert or an error, so that a huge one does not
// flood the screen.
std::string Resumo(std::string_view texto, std::size_t maximo = 80);

// Up to n characters starting at character `inicio` (0-based), like
// std::string::substr but in characters; empty when inicio is past the end.
// The view points into `texto`.
std::string_view Trecho(std::string_view texto, std::size_t inicio,
                        std::size_t n = std::string_view::npos) noexcept;

// Appends the UTF-8 form of a code point; a surrogate or a value above
// U+10FFFF appends U+FFFD.
void Acrescentar(std::string& destino, char32_t codigo);

// True when the whole text is well-formed UTF-8.
bool Valido(std::string_view texto) noexcept;

// Decoding of single-byte texts into UTF-8. Every byte becomes one
// character. In Windows-1252 the five unassigned bytes (81, 8D, 8F, 90, 9D)
// become the control characters of the same value, as in ISO-8859-1.
std::string DeLatin1(std::string_view bytes);
std::string DeWindows1252(std::string_view bytes);

// Iteration over the characters: for (nfe::utf8::Caractere c : Caracteres(t)).
class Caracteres {
 public:
  explicit Caracteres(std::string_view texto) noexcept : texto_(texto) {}

  class Iterador {
   public:
    Iterador() = default;
    Iterador(std::string_view texto, std::size_t pos) noexcept : texto_(texto), pos_(pos) { Carregar(); }
    const Caractere& operator*() const noexcept { return atual_; }
    const Caractere* operator->() const noexcept { return &atual_; }
    // Byte offset of the current character.
    std::size_t Posicao() const noexcept { return pos_; }
    Iterador& operator++() noexcept {
      pos_ += atual_.bytes;
      Carregar();
      return *this;
    }
    friend bool operator==(const Iterador& a, const Iterador& b) noexcept { return a.pos_ == b.pos_; }

   private:
    void Carregar() noexcept { atual_ = pos_ < texto_.size() ? Ler(texto_, pos_) : Caractere{}; }
    std::string_view texto_;
    std::size_t pos_ = 0;
    Caractere atual_;
  };

  Iterador begin() const noexcept { return Iterador(texto_, 0); }
  Iterador end() const noexcept { return Iterador(texto_, texto_.size()); }

 private:
  std::string_view texto_;
};

}  // namespace nfe::utf8
