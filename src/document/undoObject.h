// TUndoObject: the handle through which an undo record keeps an object or a memory block it
// may or may not own (a layer taken out of the list, a saved selection, a ruler, a list of
// layers, a captured alpha plane). Whether the record frees it depends on the command and on
// the list the record waits on, so the handle itself never frees anything on its own: it
// carries the way to free the object and to size it, and the record decides when.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vg {

class TUndoObject {
 public:
  using Deleter = void (*)(void*);
  using Sizer = std::uint64_t (*)(const void*);

  TUndoObject() = default;

  // An object freed with delete; sizer (optional) reports the bytes it holds.
  template <class T>
  static TUndoObject of(T* p, Sizer sizer = nullptr) {
    TUndoObject o;
    if (p == nullptr) return o;
    o.p_ = p;
    o.del_ = [](void* q) { delete static_cast<T*>(q); };
    o.size_ = sizer;
    o.tag_ = &kTag<T>;
    return o;
  }
  // A memory block of bytes from std::malloc, freed with std::free.
  static TUndoObject block(void* p, std::size_t bytes) {
    TUndoObject o;
    if (p == nullptr) return o;
    o.p_ = p;
    o.del_ = &std::free;
    o.tag_ = &kBlockTag;
    o.bytes_ = bytes;
    return o;
  }
  // A new block holding a copy of bytes; throws std::bad_alloc.
  static TUndoObject copyOf(const void* src, std::size_t bytes) {
    void* p = std::malloc(bytes != 0 ? bytes : 1);
    if (p == nullptr) throw std::bad_alloc();
    if (bytes != 0) std::memcpy(p, src, bytes);
    return block(p, bytes);
  }

  void* get() const { return p_; }
  // The object when it was made as a T, else nil.
  template <class T>
  T* as() const {
    return tag_ == &kTag<T> ? static_cast<T*>(p_) : nullptr;
  }
  bool isBlock() const { return tag_ == &kBlockTag; }
  std::size_t blockSize() const { return bytes_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const TUndoObject& o) const { return p_ == o.p_; }

  // Bytes reported by the sizer (a block reports its length); 0 without one.
  std::uint64_t memSize() const {
    if (p_ == nullptr) return 0;
    if (size_ != nullptr) return size_(p_);
    return isBlock() ? bytes_ : 0;
  }
  // Frees the object and forgets it.
  void free() {
    if (p_ != nullptr && del_ != nullptr) del_(p_);
    clear();
  }
  // Forgets the object without freeing it (it belongs to someone else now).
  void clear() { *this = TUndoObject(); }
  // Hands the object over: the handle forgets it.
  TUndoObject release() {
    TUndoObject o = *this;
    clear();
    return o;
  }

 private:
  template <class T>
  static constexpr char kTag = 0;
  static constexpr char kBlockTag = 0;

  void* p_ = nullptr;
  Deleter del_ = nullptr;
  Sizer size_ = nullptr;
  const void* tag_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace vg
