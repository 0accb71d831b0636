/*
 * Holds the single shared error word, starting at 0 so that RecordError accepts the first failure.
 */
#include "engine/error_word.h"

int32_t GlobalErrorWord = 0;
