//# target vs_2_0
#include "inc1.hlsl
//# param 9bad
