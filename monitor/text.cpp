/*
 * Copying writes at most capacity bytes and always ends with a NUL; appending first finds the
 * existing terminator, then copies into the space left after it.
 */
#include "monitor/text.h"

void CopyBounded(char* destination, std::size_t capacity, const char* source) {
    // There is no room even for the terminator.
    if (capacity == 0) return;
    std::size_t i = 0;
    for (; i + 1 < capacity && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

void AppendBounded(char* destination, std::size_t capacity, const char* source) {
    std::size_t length = 0;
    while (length < capacity && destination[length] != '\0') ++length;
    if (length >= capacity) return;  // not terminated within bounds: leave it alone
    CopyBounded(destination + length, capacity - length, source);
}
