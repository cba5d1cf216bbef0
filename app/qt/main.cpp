/*
 * Hands the command line to RunApplication and returns its result as the process exit code.
 */
#include "app/qt/Application.h"

int main(int argc, char** argv)
{
    return wavelory::qt::RunApplication(argc, argv);
}
