/*
 * Allocates, releases and hashes the shared blocks behind non-empty strings. Header, bytes and a
 * closing NUL form one allocation, so a single delete returns them all.
 */
#include <Kiv/Exception.h>
#include <Kiv/Hash.h>
#include <Kiv/String.h>

#include <limits>
#include <new>
#include <ostream>

namespace Kiv {

constinit AllocTrackTypeInfo String::kivAllocTrackTypeInfo_;

char const String::noBytes = '\0';

String::Data* String::copy(std::string_view text) {
  // Keeps the length within `int`, to which `hash` narrows it.
  if (text.size() > std::size_t{std::numeric_limits<int>::max()}) throwRangeException("string too long");
  // The count starts at 1 for the string being built; "uplink" takes the header plus 7 bytes.
  auto* const data = new (operator new(sizeof(Data) + text.size() + 1)) Data{Counter<U32>(1), U32(text.size())};
  auto* const bytes = reinterpret_cast<char*>(data + 1);
  bytes[text.copy(bytes, text.size())] = '\0';
  kivAllocTrackTypeInfo_.trackAllocation();
  return data;
}

void String::destroy(Data* data) {
  kivAllocTrackTypeInfo_.trackDeallocation();
  operator delete(data);
}

U32 String::hash() const { return paulHsiehHash(charPtr(), int(bytes())); }

std::ostream& operator<<(std::ostream& stream, String const& text) { return stream << text.view(); }

}  // namespace Kiv
