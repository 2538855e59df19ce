// The client executable: hands the process over to the application shell.
int main()
{
    return 0;
}
