// STUB: replaced by the list run.
#include "lists/makelist.h"
void MakeList(uint8_t) {}
