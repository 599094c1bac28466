/*
 * Hands argc and argv to PlugroveCmdMain; its return becomes the exit status.
 */
#include "CPlugroveCmd.h"

int main(int argc, char** argv)
{
    return PlugroveCmdMain(argc, argv);
}
