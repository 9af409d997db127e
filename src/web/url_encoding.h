// URL text: form-URL escaping of a request body, escaping a value for a
// query, and URL decoding (optionally from UTF-8 to GBK). Plain arithmetic,
// no system call.
#pragma once

#include <string>
#include <string_view>

namespace yz {

// Escapes the source bytes into destination for a form body: letters and
// digits as they are, a space as "+", every other byte as "%" and two
// upper-case hex digits. destination holds capacity bytes plus one for the
// terminating zero, which is always written. Returns the bytes written
// before the zero; 0 when an argument is missing or not positive, or when an
// escape would not leave a free position before capacity (the zero then
// ends what fitted). Plain bytes that reach capacity end the output there.
int FormUrlEscape(const char* source, long sourceLength, char* destination, long capacity);

// The same into a buffer sized from the source, so nothing is ever cut.
std::string FormUrlEscape(std::string_view source);

// Escapes a value for a URL's query: the unreserved characters of URLs
// (letters, digits, "-", ".", "_", "~") as they are, every other byte as "%"
// and two upper-case hex digits. Values made of those come out unchanged.
std::string UrlEscapeComponent(std::string_view value);

// "%" and two hex digits (either case) become that byte; a "%" not followed
// by two hex digits stays as it is, and so does "+". A %00 is dropped. With
// fromUtf8 the result is then taken as UTF-8 and converted to GBK.
std::string UrlDecode(std::string_view text, bool fromUtf8 = false);

}  // namespace yz
