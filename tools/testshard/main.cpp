// The local test shard program: serves the client's login road on loopback until interrupted.
#include "tools/shardlib/TestShard.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace
{
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    // A new user sees a small world; "--world 0" turns it off.
    ShardConfig config = MakeDemonstrationShardConfig();
    std::string error;
    if (!ParseShardArguments(argc, argv, config, error))
    {
        std::fprintf(stderr, "testshard: %s\n", error.c_str());
        std::fprintf(
            stderr,
            "usage: testshard [--config FILE] [--account NAME] [--password TEXT] "
            "[--shard NAME] [--character NAME] [--login-port N] [--game-port N] "
            "[--ping-port N] [--flags N] [--timed-moves 0|1] [--world 0|1|2] [--party 0|1] "
            "[--combat 0|1] [--gumps 0|1] [--character-step 0|1] [--boat-step 0|1] [--properties 0|1] "
            "[--chart 0|1] [--actions 0|1] [--sounds 0|1] [--death 0|1] [--death-after SECONDS] "
            "[--resurrect-after SECONDS] [--weather -1..3] [--weather-end SECONDS] "
            "[--hotbar-notices SECONDS] [--chatter SECONDS] [--flood N] [--slow-bolt CELLS]\n");
        return 2;
    }
    TestShard shard(config);
    shard.SetLog([](const std::string& line) { std::fprintf(stderr, "testshard: %s\n", line.c_str()); });
    if (!shard.Open(error))
    {
        std::fprintf(stderr, "testshard: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::fprintf(stderr, "testshard: login on 127.0.0.1:%u", shard.GetLoginPort(0));
    for (size_t i = 1; shard.GetLoginPort(i) != 0; ++i)
    {
        std::fprintf(stderr, " and :%u", shard.GetLoginPort(i));
    }
    std::fprintf(stderr, ", game on :%u\n", shard.GetGamePort());
    while (g_stop == 0)
    {
        shard.Poll(100);
    }
    return 0;
}
