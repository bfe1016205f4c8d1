#pragma once

// Makes the n-th record write of the local store from now on (1: the next
// put or softDelete) throw once, as a failing disk would; 0 turns it off.
// Tests only.
void failStoreWriteForTesting(int n);
