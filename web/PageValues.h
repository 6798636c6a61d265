#pragma once
// C++ values as the page's script takes them.
#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A copy of bytes as a JavaScript Uint8Array, the bytes as they are: the
// view of the module's memory copied once (a Uint8Array made from the view
// and then copied took them twice, the first time slowly).
inline emscripten::val ByteArray(const std::uint8_t* data, std::size_t size) {
  return emscripten::val(emscripten::typed_memory_view(size, data)).call<emscripten::val>("slice");
}
inline emscripten::val ByteArray(const std::string& bytes) {
  return ByteArray(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// UTF-8 texts as an array of JavaScript strings.
inline emscripten::val StringArray(const std::vector<std::string>& strings) {
  emscripten::val array = emscripten::val::array();
  for (const std::string& s : strings) array.call<void>("push", s);
  return array;
}
