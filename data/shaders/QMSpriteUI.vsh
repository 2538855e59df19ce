// Gump art in UI scenes: the quad placed by the world transform and the camera, its texture
// coordinates moved by the sprite transform, and the hue texture coordinates of the hue index.
//# target vs_2_0

float4x4 viewProjMatrix;
float4x3 worldTransform;
float4 hueIndex;
float3x3 spriteTransform;

struct VertexInput
{
    float3 position : POSITION;
    float2 sprite : TEXCOORD0;
    float4 color : COLOR0;
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 sprite : TEXCOORD0;
    float2 hue : TEXCOORD1;
    float4 color : COLOR0;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    float3 world = mul(float4(input.position, 1.0), worldTransform);
    output.position = mul(float4(world, 1.0), viewProjMatrix);
    output.sprite = mul(float3(input.sprite, 1.0), spriteTransform).xy;
    float hue = floor(hueIndex.x + 0.5);
    float block = floor(hue / 1024.0);
    output.hue = float2(block * 0.25, (hue - block * 1024.0) / 1024.0);
    output.color = input.color;
    return output;
}
