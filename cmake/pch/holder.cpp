// Defines one global integer, giving this source file something to compile.
int zorvik_test_pch_holder = 0;
