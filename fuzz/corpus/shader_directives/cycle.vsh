//# target vs_2_0
#include "inc1.hlsl"

----
#include "inc2.hlsl"

----
#include "INC1.hlsl"
