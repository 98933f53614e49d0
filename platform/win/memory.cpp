#include "platform/win/memory.h"

#include <memory>
#include <new>

namespace win {

struct HGLOBAL__ {
  std::unique_ptr<std::byte[]> bytes;
  std::size_t size = 0;
  int locks = 0;
};

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
  // The buffer is zero-filled whether or not GMEM_ZEROINIT is asked for: it costs nothing
  // here and leaves no stale bytes for a caller that forgot the flag.
  std::unique_ptr<std::byte[]> buffer(new (std::nothrow) std::byte[bytes == 0 ? 1 : bytes]());
  if (!buffer) return nullptr;
  auto* block = new (std::nothrow) HGLOBAL__;
  if (!block) return nullptr;
  block->bytes = std::move(buffer);
  block->size = bytes;
  return block;
}

void* GlobalLock(HGLOBAL block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  delete block;
  return nullptr;
}

std::size_t GlobalSize(HGLOBAL block) {
  return block ? block->size : 0;
}

}  // namespace win
