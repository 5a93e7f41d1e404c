#pragma once
// Arrays indexed from an arbitrary lower bound, every index compared with its
// bounds: a stray column or slot must fail loudly, never scribble over memory.
#include <array>
#include <stdexcept>
#include <string>

namespace Checked {

class RangeError : public std::out_of_range {
public:
    RangeError(int index, int lo, int hi)
        : std::out_of_range("index " + std::to_string(index) + " outside " + std::to_string(lo) + ".." +
                            std::to_string(hi)) {}
};

template <class T, int Lo, int Hi>
struct Array {
    static_assert(Hi >= Lo);
    static constexpr int low = Lo;
    static constexpr int high = Hi;

    T& operator[](int i) { return data[offset(i)]; }
    const T& operator[](int i) const { return data[offset(i)]; }
    void fill(const T& v) { data.fill(v); }

    std::array<T, Hi - Lo + 1> data{};

private:
    static std::size_t offset(int i) {
        if (i < Lo || i > Hi) throw RangeError(i, Lo, Hi);
        return static_cast<std::size_t>(i - Lo);
    }
};

} // namespace Checked
