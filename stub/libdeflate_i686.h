/*
 * Read by every libdeflate source that the stub compiles, before any of its
 * own headers: the decompressor and the Adler-32 built in their plain C
 * forms for any i686, with no code for CPU extensions and no CPUID probe
 * and function pointer to choose it at run time. Marking libdeflate's x86
 * headers as already read leaves only the generic implementations, which
 * its sources then call directly.
 */
#ifndef QUIB_STUB_LIBDEFLATE_I686_H_
#define QUIB_STUB_LIBDEFLATE_I686_H_

#define LIB_X86_CPU_FEATURES_H
#define LIB_X86_DECOMPRESS_IMPL_H
#define LIB_X86_ADLER32_IMPL_H

#endif /* QUIB_STUB_LIBDEFLATE_I686_H_ */
