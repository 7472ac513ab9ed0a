# Sourced. The system calls a systemd SystemCallFilter allows, from the unit's own lines.

# Prints every system call of a group (or a single call), nested groups expanded.
expand_syscalls() {  # @group or name
  local entry
  if [[ $1 != @* ]]; then
    echo "$1"
    return
  fi
  while read -r entry; do
    [[ -z $entry || $entry == \#* || $entry == "$1" ]] && continue
    expand_syscalls "$entry"
  done < <(systemd-analyze syscall-filter "$1")
}

# Prints the calls a unit file's SystemCallFilter= lines allow: the first (allow-list) line's
# groups, less those of every "~" line after it.
allowed_syscalls() {  # unit file
  local line allow=() deny=()
  while IFS= read -r line; do
    line=${line#SystemCallFilter=}
    if [[ $line == ~* ]]; then
      read -ra words <<<"${line#\~}"
      deny+=("${words[@]}")
    else
      read -ra words <<<"$line"
      allow+=("${words[@]}")
    fi
  done < <(grep '^SystemCallFilter=' "$1")
  comm -23 <(for g in "${allow[@]}"; do expand_syscalls "$g"; done | sort -u) \
           <(for g in "${deny[@]}"; do expand_syscalls "$g"; done | sort -u)
}

# Prints the distinct calls an strace -f log holds.
traced_syscalls() {  # strace output file
  sed -nE 's/^[0-9]+ +(<\.\.\. )?([a-z0-9_]+)[( ].*/\2/p' "$1" | grep -v '^exited$\|^killed$\|^resumed$' |
    sort -u
}
