#pragma once
// Answers of the distribution service built from the real NF-e fixtures:
// the complete invoice as it is, its summary (resNFe) and a cancellation
// event summary (resEvento 110111) made from its data.

#include <string>
#include <vector>

namespace teste {

std::string Fixture(const std::string& nome);  // contents of a file of the NF-e fixtures

// Three authorized invoices the tests serve (the third carries its
// cancellation), and the access key of a fixture.
inline const std::string kNotaA = "v400_m55_proc_icms40_2dup.xml";
inline const std::string kNotaB = "v400_m55_proc_icms70_st.xml";
inline const std::string kNotaC = "v400_m55_proc_plus_cancel_retEvento.xml";
std::string ChaveDe(const std::string& fixture);

// The text of the first <tag> in `xml` ("" when none).
std::string Tag(const std::string& xml, const std::string& tag);

std::string ResumoDe(const std::string& nfeProc);
std::string CancelamentoDe(const std::string& nfeProc);

struct DocTeste {
  std::string nsu;      // digits, any length
  std::string schema;   // "resNFe_v1.01.xsd", ...
  std::string xml;
};

// A SOAP answer carrying retDistDFeInt (docZip made with gzip + base64).
std::string RetDist(int cStat, const std::string& xMotivo, const std::string& ultNSU, const std::string& maxNSU,
                    const std::vector<DocTeste>& docs = {});

}  // namespace teste
