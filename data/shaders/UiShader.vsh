// Interface quads: positions are pixels of the target (x right, y down, (0, 0) the top-left
// corner of the top-left pixel). screenParams = (2/W, 2/H, 1/W, 1/H): the half-pixel term puts
// pixel edges on the rasteriser's pixel edges, so a quad covers exactly the pixels it names and
// its texels land on their centres.
//# param USE_VERTEX_COLORS
//# param USE_TEXTURE
//# target vs_2_0

float4 color;
float4 screenParams;

struct VertexInput
{
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
#if USE_VERTEX_COLORS
    float4 color : COLOR0;
#endif
};

struct VertexOutput
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    output.position = float4(input.position.x * screenParams.x - 1.0 - screenParams.z,
                             1.0 - input.position.y * screenParams.y + screenParams.w, input.position.z, 1.0);
#if USE_VERTEX_COLORS
    output.color = input.color;
#else
    output.color = color;
#endif
#if USE_TEXTURE
    output.uv = input.uv;
#else
    output.uv = float2(0.0, 0.0);
#endif
    return output;
}
