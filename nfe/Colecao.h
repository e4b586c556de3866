#pragma once
// Owning, ordered list of the items of one repeated group of an NF-e document
// (the "det" items, the "dup" instalments...).
//
// Items are created by Add and keep the order in which they were added. Each
// item lives in its own allocation, so a reference returned by Add or Items
// stays valid until Clear or the destruction of the collection, however many
// items are added later. Copying a collection copies every item (deep copy);
// two collections are equal when they hold equal items in the same order.

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "nfe/Erro.h"

namespace nfe {

template <class T>
class Colecao {
  template <class Base, class Ref>
  class Iterador {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_cvref_t<Ref>;
    using difference_type = std::ptrdiff_t;
    using pointer = std::remove_reference_t<Ref>*;
    using reference = Ref;

    Iterador() = default;
    explicit Iterador(Base b) : base_(b) {}
    reference operator*() const { return **base_; }
    pointer operator->() const { return base_->get(); }
    reference operator[](difference_type n) const { return *base_[n]; }
    Iterador& operator++() { ++base_; return *this; }
    Iterador operator++(int) { auto c = *this; ++base_; return c; }
    Iterador& operator--() { --base_; return *this; }
    Iterador operator--(int) { auto c = *this; --base_; return c; }
    Iterador& operator+=(difference_type n) { base_ += n; return *this; }
    Iterador& operator-=(difference_type n) { base_ -= n; return *this; }
    friend Iterador operator+(Iterador i, difference_type n) { return i += n; }
    friend Iterador operator+(difference_type n, Iterador i) { return i += n; }
    friend Iterador operator-(Iterador i, difference_type n) { return i -= n; }
    friend difference_type operator-(const Iterador& a, const Iterador& b) { return a.base_ - b.base_; }
    friend bool operator==(const Iterador& a, const Iterador& b) { return a.base_ == b.base_; }
    friend auto operator<=>(const Iterador& a, const Iterador& b) { return a.base_ <=> b.base_; }

   private:
    Base base_{};
  };

  using Lista = std::vector<std::unique_ptr<T>>;

 public:
  using value_type = T;
  using iterator = Iterador<typename Lista::iterator, T&>;
  using const_iterator = Iterador<typename Lista::const_iterator, const T&>;

  Colecao() = default;
  Colecao(const Colecao& o) { CopiarDe(o); }
  Colecao& operator=(const Colecao& o) {
    if (this != &o) {
      Colecao copia(o);  // copy first: a failed copy leaves *this untouched
      itens_.swap(copia.itens_);
    }
    return *this;
  }
  Colecao(Colecao&&) noexcept = default;
  Colecao& operator=(Colecao&&) noexcept = default;
  ~Colecao() = default;

  // Appends a new default item and returns it.
  T& Add() { return *itens_.emplace_back(std::make_unique<T>()); }

  // The item at zero-based position i. Raises nfe::Erro when i is outside
  // 0..Count()-1.
  T& Items(int i) { return *itens_[Indice(i)]; }
  const T& Items(int i) const { return *itens_[Indice(i)]; }
  T& operator[](int i) { return Items(i); }
  const T& operator[](int i) const { return Items(i); }

  int Count() const noexcept { return static_cast<int>(itens_.size()); }
  bool Vazia() const noexcept { return itens_.empty(); }
  // Destroys every item; references to them become invalid.
  void Clear() noexcept { itens_.clear(); }
  // Clears and refills with copies of o's items.
  void Assign(const Colecao& o) { *this = o; }

  iterator begin() noexcept { return iterator(itens_.begin()); }
  iterator end() noexcept { return iterator(itens_.end()); }
  const_iterator begin() const noexcept { return const_iterator(itens_.begin()); }
  const_iterator end() const noexcept { return const_iterator(itens_.end()); }

  friend bool operator==(const Colecao& a, const Colecao& b) {
    if (a.itens_.size() != b.itens_.size()) return false;
    for (std::size_t i = 0; i < a.itens_.size(); ++i)
      if (!(*a.itens_[i] == *b.itens_[i])) return false;
    return true;
  }

 private:
  std::size_t Indice(int i) const {
    if (i < 0 || i >= Count())
      throw Erro("Índice " + std::to_string(i) + " fora da lista (" + std::to_string(Count()) + " itens)");
    return static_cast<std::size_t>(i);
  }
  void CopiarDe(const Colecao& o) {
    itens_.reserve(o.itens_.size());
    for (const auto& p : o.itens_) itens_.push_back(std::make_unique<T>(*p));
  }

  Lista itens_;
};

// True for nfe::Colecao<T> (const or not), for generic visitors.
template <class T>
inline constexpr bool EhColecao = false;
template <class T>
inline constexpr bool EhColecao<Colecao<T>> = true;
template <class T>
inline constexpr bool EhColecao<const Colecao<T>> = true;

}  // namespace nfe
