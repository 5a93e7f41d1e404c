#include "Printing.h"
