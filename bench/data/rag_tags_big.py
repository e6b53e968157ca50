"""rag_tags$ over 40,000 notes that all carry two tags, as plain Python."""
import ragbench

ragbench.tags(40000)
