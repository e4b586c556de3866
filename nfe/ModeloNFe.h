#pragma once
// What every class of the NF-e document model shares.
//
// A model class is a regular value type holding its fields as public data
// members named after the layout's tags; child groups are direct members and
// repeated groups are nfe::Colecao members, so no level is ever absent. A new
// object has every field empty, zero or at the first value of its enumeration,
// unless its class says otherwise. Copying copies everything (deep copy) and
// == compares everything.
//
// Each class D lists its fields once, in declaration order, in
// `static void Campos(S& s, V& v)`; Modelo<D> turns that list into
// Visitar(v), which calls v("name", field) for each field with the field's
// model name. Child objects and collections are passed as they are, so a
// generic visitor recurses by calling Visitar on a child (ClasseDoModelo<T>)
// and iterating a collection (EhColecao<T>); every other field is a
// std::string, int, double, Moeda, DataHora or an enumeration of
// nfe/Conversao.h (NomeDoValor gives its name).

#include <concepts>
#include <string>
#include <type_traits>

#include "nfe/Colecao.h"
#include "nfe/Conversao.h"
#include "nfe/DataHora.h"
#include "nfe/Moeda.h"

namespace nfe {

template <class D>
class Modelo {
 public:
  // Deep copy of `o`. Only an object of the same class can be given.
  void Assign(const D& o) { static_cast<D&>(*this) = o; }

  template <class V>
  void Visitar(V&& v) {
    D::Campos(static_cast<D&>(*this), v);
  }
  template <class V>
  void Visitar(V&& v) const {
    D::Campos(static_cast<const D&>(*this), v);
  }

  bool operator==(const Modelo&) const = default;
};

// A class of the document model (const or not), for generic visitors: visit
// its fields with Visitar.
template <class T>
concept ClasseDoModelo = std::derived_from<std::remove_const_t<T>, Modelo<std::remove_const_t<T>>>;

}  // namespace nfe
