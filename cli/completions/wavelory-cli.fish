# fish completion for wavelory-cli

# Folders, and files whose extension matches the regex $argv[1] in any case:
# movies are often named .SWF or .Flv. The files come from fish's own file
# completion, which a command without completions gets, so that ~, quotes and
# escapes work as anywhere else.
function __wavelory_cli_paths
    complete -C "__wavelory_cli_any_file "(commandline -ct) |
        string match -ri -- "^[^\t]*(?:/|\.(?:$argv[1]))(?:\t.*)?\$"
end

set -l commands convert info merge
complete -c wavelory-cli -f
complete -c wavelory-cli -n "not __fish_seen_subcommand_from $commands" -a convert -d 'Save the sound of SWF and FLV files as MP3, WAV or FLAC'
complete -c wavelory-cli -n "not __fish_seen_subcommand_from $commands" -a info -d 'Show the header of SWF and FLV files'
complete -c wavelory-cli -n "not __fish_seen_subcommand_from $commands" -a merge -d 'Join MP3 files into one'

complete -c wavelory-cli -s h -l help -d 'Show the usage'
complete -c wavelory-cli -l version -d 'Show the version'
complete -c wavelory-cli -n "__fish_seen_subcommand_from $commands" -s q -l quiet -d 'Print only errors'
complete -c wavelory-cli -n "__fish_seen_subcommand_from $commands" -s v -l verbose -d 'Also print folders searched and timings'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -l to -x -a 'mp3 wav flac original' -d 'Format of the saved sound'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -l bitrate -x -a '8 16 24 32 40 48 56 64 80 96 112 128 144 160 192 224 256 320' -d 'MP3 bitrate in kbit/s'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -l names -x -a 'numbers symbols' -d 'What event sounds are named after'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -s j -l jobs -x -d 'Sources converted side by side'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -s o -l output-dir -x -a '(__fish_complete_directories)' -d 'Folder the outputs go under'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -l overwrite -d 'Replace files that have the output names'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -l resume -r -F -d 'Manifest of results to skip and add to'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -l tag -d 'Write where each output came from into it'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -l gapless -d 'Write the encoder delay and padding into encoded MP3s'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert' -l checksums -d 'Add the SHA-256 of sources and outputs to the JSON lines'
complete -c wavelory-cli -n '__fish_seen_subcommand_from convert info' -l json -d 'One JSON object per source and line'
complete -c wavelory-cli -n '__fish_seen_subcommand_from merge' -l force -d 'Join files that differ, or write over OUTPUT'
complete -c wavelory-cli -n '__fish_seen_subcommand_from merge' -s o -l output -r -F -d 'File to write'

complete -c wavelory-cli -n '__fish_seen_subcommand_from convert info' -a '(__wavelory_cli_paths "swf|flv")'
complete -c wavelory-cli -n '__fish_seen_subcommand_from merge' -a '(__wavelory_cli_paths mp3)'
