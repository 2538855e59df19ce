// The prime rehash policy of the qnstl hash tables.
#include "QNSTL/HashPolicy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qnstl
{

// Up to 1031 the primes run densely; from there each is some 8 per cent above the last.
const uint32_t kPrimeNumberArray[kPrimeCount] = {
    2u,          3u,          5u,          7u,          11u,         13u,         17u,         19u,
    23u,         29u,         31u,         37u,         41u,         43u,         47u,         53u,
    59u,         61u,         67u,         71u,         73u,         79u,         83u,         89u,
    97u,         103u,        109u,        113u,        127u,        137u,        139u,        149u,
    157u,        167u,        179u,        193u,        199u,        211u,        227u,        241u,
    257u,        277u,        293u,        313u,        337u,        359u,        383u,        409u,
    439u,        467u,        503u,        541u,        577u,        619u,        661u,        709u,
    761u,        823u,        887u,        953u,        1031u,       1117u,       1213u,       1307u,
    1423u,       1531u,       1657u,       1787u,       1931u,       2087u,       2267u,       2441u,
    2647u,       2857u,       3089u,       3343u,       3613u,       3907u,       4229u,       4567u,
    4943u,       5347u,       5779u,       6247u,       6761u,       7307u,       7901u,       8563u,
    9241u,       10007u,      10831u,      11689u,      12641u,      13669u,      14783u,      15991u,
    17291u,      18701u,      20231u,      21871u,      23663u,      25577u,      27673u,      29917u,
    32353u,      35023u,      37847u,      40927u,      44257u,      47857u,      51767u,      55987u,
    60539u,      65479u,      70823u,      76579u,      82811u,      89561u,      96847u,      104743u,
    113279u,     122497u,     132469u,     143261u,     154933u,     167593u,     181211u,     195967u,
    211933u,     229199u,     247873u,     268069u,     289937u,     313543u,     339067u,     366697u,
    396563u,     428873u,     463807u,     501593u,     542461u,     586667u,     634441u,     686131u,
    742031u,     802499u,     867857u,     938563u,     1015039u,    1097711u,    1187141u,    1283873u,
    1388449u,    1501561u,    1623901u,    1756187u,    1899253u,    2054009u,    2221321u,    2402291u,
    2598091u,    2809649u,    3038561u,    3286091u,    3553819u,    3843347u,    4156433u,    4495061u,
    4861261u,    5257331u,    5685601u,    6148789u,    6649723u,    7191461u,    7777337u,    8410943u,
    9096179u,    9837229u,    10638697u,   11505349u,   12442673u,   13456363u,   14552621u,   15738199u,
    17020369u,   18406981u,   19906577u,   21528319u,   23282243u,   25178983u,   27230251u,   29448673u,
    31847773u,   34442363u,   37248319u,   40282927u,   43564657u,   47113789u,   50952079u,   55103047u,
    59592223u,   64447073u,   69697471u,   75375653u,   81516319u,   88157323u,   95339351u,   103106537u,
    111506393u,  120590621u,  130414931u,  141039637u,  152529869u,  164956223u,  178394947u,  192928447u,
    208646021u,  225644051u,  244026869u,  263907311u,  285407393u,  308659049u,  333804997u,  360999533u,
    390409493u,  422215501u,  456612727u,  493812149u,  534042149u,  577549663u,  624601633u,  675486859u,
    730517633u,  790031681u,  854394197u,  924000227u,  999276947u,  1080686317u, 1168727977u, 1263942247u,
    1366913477u, 1478273581u, 1598706041u, 1728949841u, 1869804439u, 2022134203u, 2186874029u, 2365034923u,
    2557710269u, 2767159799u, 2993761039u, 3238918481u, 3504151727u, 3791104843u, 4101556399u, 4294967291u,
};

namespace
{
const uint32_t* const kPrimesEnd = kPrimeNumberArray + kPrimeCount;

uint32_t NextPrimeNotBelow(uint32_t hint)
{
    const uint32_t* const p = std::lower_bound(kPrimeNumberArray, kPrimesEnd, hint);
    return p == kPrimesEnd ? kPrimesEnd[-1] : *p;
}

// Float to unsigned without the undefined conversion of values past the 32-bit range.
uint32_t ClampToU32(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}
} // namespace

uint32_t PrimeRehashPolicy::PrevPrimeBucketCount(uint32_t hint)
{
    const uint32_t* const p = std::upper_bound(kPrimeNumberArray, kPrimesEnd, hint);
    return p == kPrimeNumberArray ? kPrimeNumberArray[0] : p[-1];
}

uint32_t PrimeRehashPolicy::ResizeAt(uint32_t bucketCount) const
{
    return ClampToU32(std::ceil(static_cast<float>(bucketCount) * mfMaxLoadFactor));
}

uint32_t PrimeRehashPolicy::PrevBucketCountAndResize(uint32_t hint)
{
    const uint32_t prime = PrevPrimeBucketCount(hint);
    mnNextResize = ResizeAt(prime);
    return prime;
}

uint32_t PrimeRehashPolicy::NextBucketCountAndResize(uint32_t hint)
{
    const uint32_t prime = NextPrimeNotBelow(hint);
    mnNextResize = ResizeAt(prime);
    return prime;
}

uint32_t PrimeRehashPolicy::BucketCountForElements(uint32_t elementCount)
{
    const float minimum = static_cast<float>(elementCount) / mfMaxLoadFactor;
    const uint32_t prime = NextPrimeNotBelow(ClampToU32(std::ceil(minimum)));
    mnNextResize = ResizeAt(prime);
    return prime;
}

std::pair<bool, uint32_t> PrimeRehashPolicy::HashRehashRequired(uint32_t bucketCount, uint32_t elementCount)
{
    const uint32_t needed = elementCount + 1;
    if (needed <= mnNextResize)
        return {false, 0};

    // One bucket is the shared empty array: the table has none of its own.
    if (bucketCount == 1)
        bucketCount = 0;

    const float minimum = static_cast<float>(needed) / mfMaxLoadFactor;
    if (minimum > static_cast<float>(bucketCount))
    {
        const float grown = mfGrowthFactor * static_cast<float>(bucketCount);
        const uint32_t prime = NextPrimeNotBelow(ClampToU32(std::max(grown, minimum)));
        mnNextResize = ResizeAt(prime);
        return {true, prime};
    }

    mnNextResize = ResizeAt(bucketCount);
    return {false, 0};
}

} // namespace qnstl
