#include "os/text/os_strings.h"

#include <cctype>
#include <cstring>

namespace {

// The C library's character classes take the byte as unsigned; a plain char
// above 0x7F would be negative and out of their range.
unsigned char Byte(const char* character) { return static_cast<unsigned char>(*character); }

unsigned char LowerInCLocale(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

char* osStrCopyChar(char* destination, const char* source) {
  *destination = *source;
  return destination;
}

int osStrIsAlnum(const char* character) { return std::isalnum(Byte(character)) != 0 ? 1 : 0; }

int osStrIsLeadByte(const char*) { return 0; }

int osStrCharSize(const char*) { return 1; }

const char* osStrNextChar(const char* pointer) { return pointer + 1; }

const char* osStrPrevChar(const char* start, const char* pointer) {
  // Stepping back from the start would leave the text.
  return pointer > start ? pointer - 1 : start;
}

const char* osStrCharAt(const char* text, std::size_t n) {
  // Reads at most n bytes, so a short text is never read past its zero.
  return ::strnlen(text, n) < n ? nullptr : text + n;
}

std::size_t osStrLength(const char* text) { return std::strlen(text); }

char* osStrCopy(char* destination, const char* source) { return std::strcpy(destination, source); }

char* osStrCopyN(char* destination, const char* source, std::size_t n) {
  return std::strncpy(destination, source, n);
}

char* osStrAppend(char* destination, const char* source) {
  return std::strcat(destination, source);
}

int osStrCompare(const char* a, const char* b) { return std::strcmp(a, b); }

int osStrCompareN(const char* a, const char* b, std::size_t n) { return std::strncmp(a, b, n); }

int osStrCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char left = LowerInCLocale(Byte(a));
    const unsigned char right = LowerInCLocale(Byte(b));
    if (left != right || left == '\0') return left - right;
  }
}

const char* osStrFindChar(const char* text, const char* character) {
  return std::strchr(text, *character);
}

const char* osStrFindLastChar(const char* text, const char* character) {
  return std::strrchr(text, *character);
}
