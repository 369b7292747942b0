// Clearing memory that held a secret (a password, a padded password, key
// material). The stores go through a volatile pointer so that the compiler
// cannot drop them as dead writes before the memory is freed or goes out of
// scope.
#pragma once

#include <cstddef>

class String;

void SecureWipe(void* memory, std::size_t n);
// Clears the whole buffer of a String that held a password (its capacity,
// not only its length) and leaves it empty. Borrowed literals are left alone.
void SecureWipe(String* text);
