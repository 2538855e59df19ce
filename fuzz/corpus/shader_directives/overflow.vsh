//# target vs_2_0
//# param W 0 2147483647
//# param W2 0 2147483647
//# param X 3
