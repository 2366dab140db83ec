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
    # MPICH's own: UCX's shared-memory settings that make the collectives
    # alone faster (UCX_TLS=sysv,self or sm,self with an eager threshold)
    # made the whole solve slower.
    mpich) settings=() ;;
    # Open MPI's shared-memory transport copying through its own buffers: the
    # solve on 8 processes was faster with it.
    openmpi) settings=(OMPI_MCA_btl_vader_single_copy_mechanism=none) ;;
  esac
  for setting in ${settings[@]+"${settings[@]}"}; do
    name=${setting%%=*}
    [ -n "${!name:-}" ] || echo -n "$setting "
  done
}
