// Movable memory blocks: a handle stands for a buffer that this layer owns. The buffer is
// reached only between GlobalLock and GlobalUnlock; nothing moves it here, but callers keep
// to the lock discipline so that the handle, not the address, is what they pass on.
#pragma once

#include <cstddef>

#include "platform/win/types.h"

namespace win {

inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;

// A new block of `bytes` bytes (zero-filled with GMEM_ZEROINIT), or nullptr when memory is
// exhausted.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's buffer, counting one more lock; nullptr for no block.
void* GlobalLock(HGLOBAL block);
// Counts one lock fewer; TRUE while the block stays locked.
BOOL GlobalUnlock(HGLOBAL block);
// Frees the block; nullptr on success, as on Windows.
HGLOBAL GlobalFree(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);

}  // namespace win
