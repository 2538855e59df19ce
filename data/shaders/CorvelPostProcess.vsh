// Post-process passes: a screen quad whose corners are fractions of the target (x right, y down,
// (0, 0) the top-left corner). targetParams = (1/W, 1/H) of the target drawn into: the half-pixel
// term puts the quad's edges on pixel edges, so each texel of a same-size source lands on the
// centre of its pixel.
//# target vs_2_0

float4 targetParams;

struct VertexInput
{
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    output.position = float4(input.position.x * 2.0 - 1.0 - targetParams.x,
                             1.0 - input.position.y * 2.0 + targetParams.y, 0.0, 1.0);
    output.uv = input.uv;
    return output;
}
