// The client executable: hands the process over to the application shell.
#include "app/shell/RunApplication.h"

int main(int argc, char** argv)
{
    return ClientMain(argc, argv);
}
