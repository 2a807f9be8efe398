/*
 * Hashes a byte range in groups of four, then the up to three bytes left over, and mixes the
 * result once more; an empty range gives 0.
 */
#include <Kiv/Hash.h>

namespace Kiv {

U32 paulHsiehHash(char const* bytes, int length) {
  auto const pair = [&](int at) { return U32(U8(bytes[at])) | U32(U8(bytes[at + 1])) << 8; };
  // Sign-extends whatever the signedness of plain `char`, so that a trailing 0x80 becomes
  // 0xffffff80 on every platform.
  auto const signedByte = [&](int at) { return U32(S32(static_cast<signed char>(bytes[at]))); };

  U32 hash = U32(length);
  int at = 0;
  for (; length - at >= 4; at += 4) {
    hash += pair(at);
    hash ^= hash << 16 ^ pair(at + 2) << 11;
    hash += hash >> 11;
  }
  switch (length - at) {
    case 3:
      hash += pair(at);
      hash ^= hash << 16 ^ signedByte(at + 2) << 18;
      hash += hash >> 11;
      break;
    case 2:
      hash += pair(at);
      hash ^= hash << 11;
      hash += hash >> 17;
      break;
    case 1:
      hash += signedByte(at);
      hash ^= hash << 10;
      hash += hash >> 1;
  }
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 4;
  hash += hash >> 17;
  hash ^= hash << 25;
  return hash + (hash >> 6);
}

}  // namespace Kiv
