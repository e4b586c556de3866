// The access key (building, checking, taking apart) and the checks of the
// document numbers of an invoice: CNPJ, CPF, municipality, country.
#include <algorithm>
#include <array>
#include <random>

#include "nfe/Funcoes.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace nfe {
namespace {

// A character's value in a check digit: its ASCII code minus 48, so digits
// keep their value and the letters of an alphanumeric CNPJ run from "A" = 17.
constexpr int Dig(char c) { return c - '0'; }
using texto::Digito;
// Plain range tests on ASCII, independent of the locale: a byte of an accented letter counts as
// neither upper nor lower case.
constexpr bool LetraMaiuscula(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool LetraMinuscula(char c) { return c >= 'a' && c <= 'z'; }

// "CNPJ do emitente "12abc...": " -- the start of every message about a
// character, so that the operator sees which field and which text.
std::string Rotulo(std::string_view campo, std::string_view texto) {
  return std::string(campo) + " \"" + std::string(texto) + "\": ";
}

// One character of `texto` as it is written (a whole UTF-8 sequence).
std::string Escrito(utf8::Caractere c) {
  std::string r;
  utf8::Acrescentar(r, c.codigo);
  return r;
}

// 0 when the remainder is 0 or 1, else 11 minus it.
constexpr int DigitoDoResto(int soma) {
  // Remainders 2 to 10 give 9 down to 1, so the result is one digit and fits one character of a
  // key.
  const int r = soma % 11;
  return r < 2 ? 0 : 11 - r;
}

// Reads a text of digits only; raises otherwise.
int LerInteiro(std::string_view digitos) {
  // At most nine digits, so v cannot overflow an int: 999999999 fits, while ten digits might not.
  if (digitos.empty() || digitos.size() > 9 || !TextoNumerico(digitos)) {
    throw ErroConversao("\"" + utf8::Resumo(digitos) + "\" não é um número inteiro válido");
  }
  int v = 0;
  for (char c : digitos) v = v * 10 + Dig(c);
  return v;
}

int CodigoAleatorio() {
  std::random_device semente;
  std::mt19937 gerador(semente());
  // Both bounds fit the eight places the code has in the key, and starting at 1 keeps a random
  // code from being 0.
  std::uniform_int_distribution<int> distribuicao(1, 99999998);
  return distribuicao(gerador);
}

// The bars around each code let MunicipioValido look for a whole code, or for the start of one,
// without matching digits in the middle of another. A new entry needs its closing bar.
constexpr std::string_view kMunicipiosExcecao =
    "|2201919|2202251|2201988|2611533|3117836|3152131|4305871|5203939|5203962|";

// Not in ascending order, so the lookup has to be linear. The declared size must follow the list:
// surplus elements would be zero and turn 0 into a listed code.
constexpr std::array<int, 240> kPaises = {
    132, 7560, 175, 230, 370, 400, 418, 434, 477, 531, 590, 639, 647, 655, 698, 728, 736, 779, 809, 817, 833,
    850, 876, 884, 2291, 906, 973, 981, 1015, 1058, 1082, 1112, 310, 1155, 1198, 1279, 1457, 1414, 1490,
    1511, 1546, 1376, 1538, 7889, 1589, 1600, 1635, 5118, 7412, 1651, 1694, 1732, 1775, 8885, 1830, 1872,
    1902, 1937, 1961, 1988, 1953, 1996, 2321, 7838, 2356, 2402, 6874, 2445, 2399, 2437, 2470, 2461, 2453,
    2496, 2518, 2534, 2550, 2593, 8702, 2674, 2712, 1619, 2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018,
    3050, 3093, 3131, 3174, 1504, 3379, 3255, 3298, 3344, 3310, 3417, 3450, 3514, 3557, 3573, 3611, 3654,
    3727, 3697, 3751, 3794, 3832, 3867, 3913, 3999, 1508, 3964, 4030, 4111, 4200, 4235, 4260, 4278, 4316,
    4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642, 4677, 3595, 4723, 4740,
    4766, 4774, 4855, 4880, 4936, 930, 4995, 4901, 5053, 4944, 4952, 4979, 4985, 5010, 5070, 5088, 5177,
    5215, 5258, 5282, 5312, 5355, 5380, 5428, 5487, 5568, 5665, 5738, 5754, 5800, 5452, 5762, 5860, 5894,
    5932, 5991, 6033, 6114, 6076, 6238, 6254, 6289, 6408, 6475, 6602, 6700, 6750, 6769, 6858, 6781, 6777,
    6904, 6912, 6971, 7102, 7153, 6955, 7005, 7056, 7285, 7358, 7370, 7315, 7447, 7480, 7501, 7544, 7595,
    7641, 7676, 7706, 7722, 7765, 7803, 7919, 7820, 7951, 8001, 8109, 8052, 8150, 8206, 8230, 8249, 8273,
    8281, 8311, 8338, 8451, 8478, 5517, 8486, 8508, 8583, 8630, 8664, 8737, 8907, 6653,
};

}  // namespace

// Derives the code from the invoice number alone, so the same number gives the same code again.
// Each of nine rounds weighs the first nine digits by 2 to 10 and puts the remainder by 11 in
// front. For number 1 the first round sums 54, remainder 10, and "10" goes before the ones.
int CodigoNumericoDoNumero(int numero) {
  if (numero < 0) throw ErroConversao("Número da nota negativo: " + std::to_string(numero));
  const std::string n = std::to_string(numero);
  std::string t;
  // Ten copies guarantee the nine digits each round reads, even when the number has one digit.
  for (int i = 0; i < 10; ++i) t += n;
  for (int vez = 0; vez < 9; ++vez) {
    int soma = 0;
    for (int i = 0; i < 9; ++i) soma += Dig(t[static_cast<std::size_t>(i)]) * (i + 2);
    t.insert(0, std::to_string(soma % 11));
  }
  // Nine rounds put at least nine characters in front, so these eight come from the remainders and
  // none from the copies.
  return LerInteiro(std::string_view(t).substr(0, 8));
}

// Joins state (2), year and month (4), issuer (14), model (2), series (3), number (9), emission
// type (1) and code (8): 43 characters, then the check digit, with "NFe" in front. Input that
// cannot make a key gives nullopt, and a conversion error raised on the way ends the same way.
std::optional<std::string> MontarChaveNFe(int cUF, int codigoNumerico, int modelo, int serie, int numero,
                                          int tipoEmissao, DataHora emissao, std::string_view cnpjCpf) {
  try {
    int codigo = codigoNumerico;
    // Three values of codigoNumerico are requests, not codes: 0 asks for a random code, -1 for one
    // derived from the number, and -2 for a code that really is 0.
    if (codigo == 0) codigo = CodigoAleatorio();
    else if (codigo == -1) codigo = CodigoNumericoDoNumero(numero);
    else if (codigo == -2) codigo = 0;
    const std::string documento = ApenasLetrasEDigitos(cnpjCpf);
    // A CPF goes after three zeros, as the authorities build the key of an
    // issuer without a CNPJ (a rural producer): zeros on the right would make
    // a key no authority issued.
    const std::string emitente = documento.size() == 11 && TextoNumerico(documento)
                                     ? "000" + documento
                                     : (documento + "00000000000000").substr(0, 14);
    // Only the characters matter here, so the field name is empty and the message is dropped. The
    // issuer's own check digits are tested in ChaveValida, not here.
    if (!CaractereInvalidoNoCNPJ(emitente, {}).empty()) return std::nullopt;
    const PartesDataHora p = emissao.Partes();
    // The year keeps its last two digits: March 2024 gives "2403".
    const std::string inicio =
        ZerosAEsquerda(cUF, 2) + ZerosAEsquerda(p.ano, 4).substr(2, 2) + ZerosAEsquerda(p.mes, 2);
    const std::string fim = ZerosAEsquerda(modelo, 2) + ZerosAEsquerda(serie, 3) + ZerosAEsquerda(numero, 9) +
                            ZerosAEsquerda(tipoEmissao, 1) + ZerosAEsquerda(codigo, 8);
    // A negative field leaves a '-' among the digits: no key.
    if (!TextoNumerico(inicio) || !TextoNumerico(fim)) return std::nullopt;
    const std::string chave = inicio + emitente + fim;
    const std::optional<int> dv = DigitoModulo11(chave);
    if (!dv) return std::nullopt;
    return "NFe" + chave + std::to_string(*dv);
  } catch (const ErroConversao&) {
    return std::nullopt;
  }
}

// The weights run 2 to 9 from the right and start over, written out here from left to right.
// Digits and capitals are weighed and other characters skipped, but exactly 43 must be weighed.
// Forty-three ones sum to 229, remainder 9, so the digit is 2.
std::optional<int> DigitoModulo11(std::string_view texto) {
  constexpr std::string_view kPesos = "4329876543298765432987654329876543298765432";
  int soma = 0;
  std::size_t i = 0;
  for (char c : texto) {
    // Refused, not skipped: otherwise 43 good characters with a lower-case letter among them would
    // still get a digit.
    if (LetraMinuscula(c)) return std::nullopt;
    if (!Digito(c) && !LetraMaiuscula(c)) continue;
    // Must come before the weight is read, or a 44th character would index past the end of kPesos.
    if (i >= kPesos.size()) return std::nullopt;
    soma += Dig(c) * Dig(kPesos[i++]);
  }
  if (i != kPesos.size()) return std::nullopt;
  return DigitoDoResto(soma);
}

// The loop also removes a prefix written twice. The result is a view into `id`, so the caller's
// text must outlive it.
std::string_view SemPrefixoNFe(std::string_view id) {
  while (texto::IguaisSemCaixa(id.substr(0, 3), "NFE")) id.remove_prefix(3);
  return id;
}

std::string ChaveLimpa(std::string_view texto) {
  // Only a leading prefix goes: the issuer's CNPJ may itself hold "NFE".
  const std::string k = ApenasLetrasEDigitos(texto);
  // Copied into a new string because the view points into the local `k`.
  return std::string(SemPrefixoNFe(k));
}

// Returns the message for the first misplaced letter, or an empty text. Positions count from 1 in
// the cleaned key, after ChaveLimpa has run, so they can differ from those in the text as typed.
// The length is not judged here.
std::string CaractereInvalidoNaChave(std::string_view chave, std::string_view campo) {
  const std::string k = ChaveLimpa(chave);
  for (std::size_t i = 0; i < k.size(); ++i) {
    const std::string posicao = std::to_string(i + 1);
    if (LetraMinuscula(k[i])) {
      return Rotulo(campo, k) + "a letra \"" + k[i] + "\" na posição " + posicao +
             " está em minúscula; as letras de uma chave de acesso são maiúsculas";
    }
    // Letters only where a CNPJ has them: its 12 first characters.
    if (LetraMaiuscula(k[i]) && (i < 6 || i >= 18)) {
      return Rotulo(campo, k) + "a letra \"" + k[i] + "\" na posição " + posicao +
             " está onde só cabem algarismos; só as posições 7 a 18 (o início do CNPJ do emitente) têm letras";
    }
  }
  return {};
}

bool ChaveValida(std::string_view chave) {
  const std::string k = ChaveLimpa(chave);
  if (k.size() != 44 || !CaractereInvalidoNaChave(k, {}).empty()) return false;
  const std::string_view v(k);
  // DigitoModulo11 must weigh 43 characters out of these 43 bytes, so a result proves that each
  // one is a digit or a capital. With letters already refused in the first six places, LerInteiro
  // below gets two digits and cannot raise.
  const std::optional<int> dv = DigitoModulo11(v.substr(0, 43));
  if (!dv || !Digito(k[43]) || *dv != Dig(k[43])) return false;
  if (!UFCodigoValido(LerInteiro(v.substr(0, 2))) || !AnoMesValido(v.substr(2, 4))) return false;
  const std::string_view emitente = v.substr(6, 14);
  // Accepts both issuer forms that MontarChaveNFe writes: a CNPJ, or a CPF after three zeros.
  return CNPJValido(emitente) || (emitente.substr(0, 3) == "000" && CPFValido(emitente.substr(3)));
}

// From version 2.0 the emission type takes index 34 and the code the eight digits from 35; before
// that the code has nine digits from 34. Both end at index 42, just before the check digit. The
// key is not validated, so a shortened one yields the digits that remain.
int CodigoNumericoDaChave(std::string_view chave, double versao) {
  const std::string d = ChaveLimpa(chave);
  const std::size_t inicio = versao >= 2.0 ? 35 : 34;
  const std::size_t tamanho = versao >= 2.0 ? 8 : 9;
  if (d.size() <= inicio) throw ErroConversao("Chave sem código numérico: \"" + utf8::Resumo(chave) + "\"");
  return LerInteiro(std::string_view(d).substr(inicio, tamanho));
}

// Reads the last character as given, without ChaveLimpa: a trailing space or letter raises.
int DigitoDaChave(std::string_view chave) {
  if (chave.empty()) throw ErroConversao("Chave vazia: sem dígito verificador");
  return LerInteiro(chave.substr(chave.size() - 1));
}

bool AnoMesValido(std::string_view texto) {
  if (texto.size() != 4 || !TextoNumerico(texto)) return false;
  // The year is free and only the month is limited: "2412" passes, "2413" does not.
  const int mes = Dig(texto[2]) * 10 + Dig(texto[3]);
  return mes >= 1 && mes <= 12;
}

bool CNPJValido(std::string_view texto) {
  // The character check leaves 14 ASCII characters with digits in the last two places, so the
  // indexing and the sums below hold.
  if (texto.size() != 14 || !CaractereInvalidoNoCNPJ(texto, {}).empty()) return false;
  constexpr std::string_view kPesos1 = "5432987654320";
  constexpr std::string_view kPesos2 = "6543298765432";
  int soma1 = 0, soma2 = 0;
  for (std::size_t i = 0; i < 12; ++i) soma1 += Dig(texto[i]) * Dig(kPesos1[i]);
  // The second sum includes the first check digit as given. For the base 112223330001 the first
  // sum is 102, remainder 3, digit 8; the second is 120, remainder 10, digit 1.
  for (std::size_t i = 0; i < 13; ++i) soma2 += Dig(texto[i]) * Dig(kPesos2[i]);
  return Dig(texto[12]) * 10 + Dig(texto[13]) == DigitoDoResto(soma1) * 10 + DigitoDoResto(soma2);
}

// Reports the first character that does not fit, or returns an empty text. It walks by character,
// not by byte, so the position is the one a reader counts. The length is left to the callers.
std::string CaractereInvalidoNoCNPJ(std::string_view cnpj, std::string_view campo) {
  std::string_view resto = cnpj;
  for (std::size_t posicao = 1; !resto.empty(); ++posicao) {
    const utf8::Caractere c = utf8::Proximo(resto);
    // Anything beyond ASCII becomes a zero character, which fails every test below. A bare cast
    // would cut U+0141 down to 0x41 and let it pass as "A".
    const char ascii = c.codigo < 0x80 ? static_cast<char>(c.codigo) : '\0';
    if (Digito(ascii) || (posicao <= 12 && LetraMaiuscula(ascii))) continue;
    const std::string onde = "\"" + Escrito(c) + "\" na posição " + std::to_string(posicao);
    if (LetraMinuscula(ascii)) {
      return Rotulo(campo, cnpj) + "a letra " + onde + " está em minúscula; as letras do CNPJ são maiúsculas";
    }
    // A capital gets here only after position 12, since earlier ones were accepted above.
    if (LetraMaiuscula(ascii)) {
      return Rotulo(campo, cnpj) + "a letra " + onde +
             " está entre os dígitos verificadores; as posições 13 e 14 do CNPJ são algarismos";
    }
    return Rotulo(campo, cnpj) + "o caractere " + onde +
           " não cabe num CNPJ, que só tem letras maiúsculas e algarismos";
  }
  return {};
}

bool CPFValido(std::string_view texto) {
  if (texto.size() != 11 || !TextoNumerico(texto)) return false;
  int soma1 = 0;
  for (std::size_t i = 0; i < 9; ++i) soma1 += Dig(texto[i]) * static_cast<int>(10 - i);
  const int d1 = DigitoDoResto(soma1);
  // Uses the computed first digit, not the given one; the final comparison tests both. For
  // 111444777 the sums are 162 and 204, remainders 8 and 6, digits 3 and 5.
  int soma2 = 2 * d1;
  for (std::size_t i = 0; i < 9; ++i) soma2 += Dig(texto[i]) * static_cast<int>(11 - i);
  return Dig(texto[9]) * 10 + Dig(texto[10]) == d1 * 10 + DigitoDoResto(soma2);
}

bool MunicipioValido(int codigo) {
  // Accepted ahead of the rules because it would fail them: its first six nines total 54, which
  // asks for a 6 at the end.
  if (codigo == 9999999) return true;
  const std::string t = std::to_string(codigo);
  // Codes issued before the check-digit rule: their six-digit prefix decides.
  if (kMunicipiosExcecao.find("|" + t.substr(0, 6)) != std::string_view::npos) {
    // A listed prefix admits only the listed code: 2201919 passes, while 2201911 is refused
    // although its check digit fits the rule.
    return kMunicipiosExcecao.find("|" + t + "|") != std::string_view::npos;
  }
  if (t.size() != 7 || !TextoNumerico(t)) return false;
  if (!UFCodigoValido(LerInteiro(std::string_view(t).substr(0, 2))) || t.compare(2, 4, "0000") == 0) return false;
  // The last weight is 0 so that the check digit stays out of its own sum. For 3550308 the terms
  // are 3, 1 (from 10), 5, 0, 3 and 0: total 12, so the digit is 8.
  constexpr std::string_view kPesos = "1212120";
  int total = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    const int p = Dig(t[i]) * Dig(kPesos[i]);
    total += p < 10 ? p : p / 10 + p % 10;
  }
  const int b = total % 10;
  return (b == 0 ? 0 : 10 - b) == Dig(t[6]);
}

// Returns 1 for a listed code, 0 for an unlisted one whose check digit fits, and -1 otherwise. For
// 1066 the sum is 4 + 0 + 12 = 16, remainder 5, digit 6, hence 0; 1067 gives -1.
int VerificarCodigoPais(int codigo) {
  if (codigo < 0 || codigo > 9999) return -1;
  if (std::find(kPaises.begin(), kPaises.end(), codigo) != kPaises.end()) return 1;
  const std::string t = ZerosAEsquerda(codigo, 4);
  const int r = (4 * Dig(t[0]) + 3 * Dig(t[1]) + 2 * Dig(t[2])) % 11;
  if (r < 2 && t[3] == '0') return 0;
  // Remainders 0 and 1 give "11" and "10" here, which never equal one character; their only right
  // ending is the 0 tested above.
  return std::to_string(11 - r) == t.substr(3, 1) ? 0 : -1;
}

bool ModeloReferenciadoValido(int modelo) { return modelo == 1; }

}  // namespace nfe
