#pragma once
// Nodes joined into sets (union-find): the nodes a short merges into one,
// the nodes a part of the network reaches.
#include <algorithm>
#include <numeric>
#include <vector>

namespace Nodal {

struct Sets {
    std::vector<int> parent;
    explicit Sets(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int Find(int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    }
    // The smaller index stays the root, so ground (0) stays its own set's name.
    void Join(int a, int b) {
        a = Find(a), b = Find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
};

} // namespace Nodal
