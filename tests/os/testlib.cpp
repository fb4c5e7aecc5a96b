// A library with one export, loaded by name in the tests.

extern "C" int ymos_test_answer()
{
    return 42;
}
