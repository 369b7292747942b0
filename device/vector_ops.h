// Small operations on the foundation's Vector that the scan converters need
// besides pushing: the last item, insertion and removal in the middle.
#pragma once

#include <cstring>

#include "foundation/vector.h"

template <typename T>
T& LastItem(Vector<T>& v) {
  return v[v.Count() - 1];
}
template <typename T>
const T& LastItem(const Vector<T>& v) {
  return v[v.Count() - 1];
}

// Inserts before index; 0 when the vector cannot grow (nothing inserted).
template <typename T>
int InsertItem(Vector<T>& v, int index, const T& value) {
  if (!v.Push(value)) return 0;
  T* items = v.Items();
  std::memmove(static_cast<void*>(items + index + 1), items + index,
               sizeof(T) * static_cast<std::size_t>(v.Count() - 1 - index));
  items[index] = value;
  return -1;
}

template <typename T>
void RemoveItem(Vector<T>& v, int index) {
  T* items = v.Items();
  std::memmove(static_cast<void*>(items + index), items + index + 1,
               sizeof(T) * static_cast<std::size_t>(v.Count() - 1 - index));
  v.Resize(v.Count() - 1);
}
