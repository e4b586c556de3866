#pragma once
// Starting xmlsec1 (over OpenSSL) once per process. Whoever in the program
// signs or verifies XML-DSig calls this first; a second start of the library
// would register its transforms twice.

namespace assinatura {

// Starts the library on first call; later calls return at once. Its own
// error printing is switched off (callers report in Portuguese). Raises
// nfe::Erro when the library cannot start.
void IniciarXmlSec();

}  // namespace assinatura
