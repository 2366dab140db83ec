#ifndef GAUSS_ORDER_INPUT_H
#define GAUSS_ORDER_INPUT_H

#include "SystemOrder.h"

// Reads the reply to the order prompt: its line, after any blanks and empty
// lines, must hold a whole number from 0 to kMaxOrder with an optional sign,
// and blanks only after it. Returns the order, or -1 after saying on
// standard error why the reply is refused or could not be read.
int ReadSystemOrder();

#endif
