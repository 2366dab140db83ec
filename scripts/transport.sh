# shellcheck shell=bash
# The transport settings that carry stripegauss's collectives fastest on one
# machine (bench/results.md, "Collectives"), for scripts/run.sh, the README's
# commands and the benches. Sourced.

# The settings for MPI (mpich or openmpi) as VAR=value words, leaving out any
# variable the environment already sets: a user's own choice stands.
transport_environment() {
  local setting name
  local -a settings
  case "$1" in
    # MPICH's pipelined binary tree for the nonblocking broadcasts, in 8 KiB
    # chunks: the whole solve at order 8000 took 10% less time with it than
    # with MPICH's pipelined ring on 15 processes, 1 to 4% less on 4 and 8,
    # the same on 2; the ring had been 10 to 20% faster than MPICH's own
    # choice on 8 and 15. UCX's shared-memory settings (UCX_TLS=sm,self with
    # an eager threshold) added nothing to either.
    mpich)
      settings=(MPIR_CVAR_IBCAST_INTRA_ALGORITHM=tsp_tree MPIR_CVAR_IBCAST_TREE_TYPE=kary MPIR_CVAR_IBCAST_TREE_KVAL=2
        MPIR_CVAR_IBCAST_TREE_PIPELINE_CHUNK_SIZE=8192)
      ;;
    # Open MPI's shared-memory transport copying through its own buffers: on
    # a quiet machine the whole solve on 4, 8 and 15 processes took 6 to 32%
    # less time with it than with Open MPI's own choice.
    openmpi) settings=(OMPI_MCA_btl_vader_single_copy_mechanism=none) ;;
  esac
  for setting in ${settings[@]+"${settings[@]}"}; do
    name=${setting%%=*}
    [ -n "${!name:-}" ] || echo -n "$setting "
  done
}
