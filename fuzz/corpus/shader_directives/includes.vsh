//# target vs_2_0 vs_3_0
//# param LIGHTS 4
//# param FOG
//# param MODE 1 3 2
//# skip_invalid
#include "inc1.hlsl"
float4 main(float4 p : POSITION) : POSITION { return p; }

----
//#	param FROM_INCLUDE
#include <inc2.hlsl>

----
// empty of directives
