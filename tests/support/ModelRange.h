#pragma once
// A range set up the one way the program sets it: through the model, as a
// confirmation of the range does (the default circuit, the single curve).
#include "Model.h"

#include <gtest/gtest.h>

inline void ConfirmRange(long double p1, long double p2) {
    ASSERT_TRUE(Model::Confirm(p1, p2).applied) << static_cast<double>(p1) << ".." << static_cast<double>(p2);
}

// The model back to the program's start when a test that set it up is done.
struct ModelKept {
    ~ModelKept() { Model::Reset(); }
};
