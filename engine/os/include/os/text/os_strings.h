// Character and string helpers of the OS manager.
//
// Text is zero-terminated, single-byte ANSI: every character is one byte.
// The path and name code still steps through text with these calls, and
// passes characters by pointer, so that it would serve text whose
// characters take more than one byte unchanged.
#pragma once

#include <cstddef>

// Stores the one character at `source` into `destination`; returns destination.
char* osStrCopyChar(char* destination, const char* source);
// Nonzero when the character is a letter or digit in the C library's classes.
int osStrIsAlnum(const char* character);
// Always 0: no character takes two bytes.
int osStrIsLeadByte(const char* character);
// Always 1.
int osStrCharSize(const char* character);

const char* osStrNextChar(const char* pointer);
// The character before `pointer`; `start` itself when pointer is at the start.
const char* osStrPrevChar(const char* start, const char* pointer);
// The n-th character (n = length gives the terminating zero), or null when
// the text is shorter than n characters.
const char* osStrCharAt(const char* text, std::size_t n);

std::size_t osStrLength(const char* text);
char* osStrCopy(char* destination, const char* source);
char* osStrCopyN(char* destination, const char* source, std::size_t n);
char* osStrAppend(char* destination, const char* source);
int osStrCompare(const char* a, const char* b);
int osStrCompareN(const char* a, const char* b, std::size_t n);
// Case-insensitive in the C locale: only A-Z and a-z match each other,
// whatever locale the process has set. The sign follows the lower-cased bytes.
int osStrCompareNoCase(const char* a, const char* b);
// First and last occurrence of the character at `character`, or null.
const char* osStrFindChar(const char* text, const char* character);
const char* osStrFindLastChar(const char* text, const char* character);

// Writable text gives writable pointers back, as the C library's calls do.
inline char* osStrNextChar(char* pointer) {
  return const_cast<char*>(osStrNextChar(static_cast<const char*>(pointer)));
}
inline char* osStrPrevChar(const char* start, char* pointer) {
  return const_cast<char*>(osStrPrevChar(start, static_cast<const char*>(pointer)));
}
inline char* osStrCharAt(char* text, std::size_t n) {
  return const_cast<char*>(osStrCharAt(static_cast<const char*>(text), n));
}
inline char* osStrFindChar(char* text, const char* character) {
  return const_cast<char*>(osStrFindChar(static_cast<const char*>(text), character));
}
inline char* osStrFindLastChar(char* text, const char* character) {
  return const_cast<char*>(osStrFindLastChar(static_cast<const char*>(text), character));
}
